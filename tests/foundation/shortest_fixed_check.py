"""Independent fixed texts of a value's shortest digits: one line "value decimals" in (the value in
hexadecimal, read exactly), its fixed text out. Python's repr gives the shortest text that reads
back as the value; the decimal module rounds that text half away from zero."""
import sys
from decimal import Decimal, Context, ROUND_HALF_UP

for line in sys.stdin:
    if not line.strip():
        continue
    value_text, decimals = line.split()
    value = float.fromhex(value_text)
    q = Decimal(repr(value)).quantize(Decimal(1).scaleb(-int(decimals)), rounding=ROUND_HALF_UP,
                                      context=Context(prec=1000))
    text = format(q, "f")
    if text.startswith("-") and q == 0:
        text = text[1:]
    print(text)
