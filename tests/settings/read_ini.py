"""Reads a settings file with Python's own INI parser and prints its sections and keys as JSON."""
import configparser
import json
import sys

parser = configparser.ConfigParser(interpolation=None, strict=True, delimiters=("=",),
                                   comment_prefixes=(";",), empty_lines_in_values=False)
parser.optionxform = str  # keys keep their case
with open(sys.argv[1], encoding="utf-8", newline="") as handle:
    text = handle.read()
if "\n" in text.replace("\r\n", ""):
    sys.exit("line ends other than CR LF")
parser.read_string(text)
print(json.dumps({name: dict(parser[name]) for name in parser.sections()}))
