#!/usr/bin/python3
"""Writes oversized inputs for measuring what the program costs on them (time, peak memory):

  make_stress_files.py kvx --comments 1000000 --bytes 210000000 out.kvx
      a JSON KVX file (the test fixture's trip) whose comments are padded to about the size asked;
  make_stress_files.py ini --bytes 100000000 KVW.ini
      a settings file of that size: its usual sections, then many sections of plain keys.

Measure with, for example:
  /usr/bin/time -v kelvanorix -Settings s.ini /OPEN out.kvx /SAVE copy.kvx /EXIT
"""
import argparse
import os
import re

HERE = os.path.dirname(os.path.abspath(__file__))
FIXTURE = os.path.join(HERE, '..', '..', 'tests', 'fixtures', 'kvx', 'fixture-plain.kvx')

# The fields a comment shows with; those left out read as zero or empty.
COMMENT = ('{"DateTimeEnable":1,"ValueEnable":1,"XPosition":%d,"UTCDateTimeCreated":44999.5,'
           '"UTCDateTimeEdited":44999.5,"LDSDateTimePosition":44999.3,"ValuePosition":4.5,'
           '"Author":"QA","Title":"Note %d","Text":"%s"}')


def write_kvx(path, comments, size):
    with open(FIXTURE, encoding='utf-8') as f:
        fixture = f.read()
    head, tail = re.split(r'"Comments":\[.*?\n\t\]', fixture, maxsplit=1, flags=re.S)
    bare = len(COMMENT % (500, 500000, '')) + 2
    pad = max(0, (size - len(head) - len(tail)) // max(comments, 1) - bare)
    text = 'c' * pad
    with open(path, 'w', encoding='utf-8') as out:
        out.write(head + '"Comments":[\n')
        for i in range(comments):
            out.write(COMMENT % (i % 1000, i, text) + (',\n' if i + 1 < comments else '\n'))
        out.write('\t]' + tail)


def write_ini(path, size):
    with open(path, 'w', encoding='utf-8', newline='') as out:
        out.write(';   Initialisation file for Kelvanorix (auto-created)\r\n;\r\n[Preferences]\r\n')
        written, section = out.tell(), 0
        while written < size:
            block = '[Filler %d]\r\n' % section + ''.join('Key%d=%s\r\n' % (k, 'v' * 64) for k in range(100))
            out.write(block)
            written += len(block)
            section += 1


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument('kind', choices=('kvx', 'ini'))
    parser.add_argument('--comments', type=int, default=1000000)
    parser.add_argument('--bytes', type=int, required=True)
    parser.add_argument('out')
    args = parser.parse_args()
    if args.kind == 'kvx':
        write_kvx(args.out, args.comments, args.bytes)
    else:
        write_ini(args.out, args.bytes)


if __name__ == '__main__':
    main()
