"""What the text export should write for one channel of a JSON-form KVX file on stdin: one line per
group of AVERAGING samples, the mean of the group's readings as the file keeps them (decimal
text, not binary) rounded half away from zero to DECIMALS places, or an empty line for a group of
missing samples.  Usage: stored_values_export.py CHANNEL DECIMALS AVERAGING"""
import json
import sys
from decimal import Decimal, ROUND_HALF_UP

MISSING = Decimal("-123456.78")

channel, decimals, averaging = (int(a) for a in sys.argv[1:4])
document = json.loads(sys.stdin.buffer.read().decode("utf-8"), parse_float=Decimal)
body = document["Body"]
samples = body["Channels"][channel - 1]["Samples"][: body["SamplesLogged"]]
for start in range(0, len(samples), averaging):
    readings = [Decimal(v) for v in samples[start:start + averaging] if Decimal(v) != MISSING]
    if not readings:
        print("")
        continue
    mean = sum(readings) / len(readings)
    text = format(mean.quantize(Decimal(1).scaleb(-decimals), rounding=ROUND_HALF_UP), "f")
    print(text[1:] if text.startswith("-") and Decimal(text) == 0 else text)
