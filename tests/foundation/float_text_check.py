"""Independent float texts: one line "value decimals precision" in, "fixed<TAB>exponent" out.

The value is taken as its exact binary expansion, rounded to 18 significant digits (nearest,
ties to even), and that decimal text is rounded half away from zero: Python's decimal module
does the arithmetic, so no code is shared with the program.
"""
import sys
from decimal import Decimal, Context, ROUND_HALF_EVEN, ROUND_HALF_UP


def eighteen_digits(value):
    return Context(prec=18, rounding=ROUND_HALF_EVEN).plus(Decimal(value))


def fixed(d, decimals):
    q = d.quantize(Decimal(1).scaleb(-decimals), rounding=ROUND_HALF_UP, context=Context(prec=1000))
    text = format(q, "f")
    if text.startswith("-") and q == 0:
        text = text[1:]
    return text


def exponent(d, precision):
    if d == 0:
        mantissa, exp, negative = "0" * precision, 0, False
    else:
        r = Context(prec=precision, rounding=ROUND_HALF_UP).plus(d)
        sign, digits, e = r.as_tuple()
        digits = "".join(map(str, digits)).ljust(precision, "0")[:precision]
        exp = e + len(r.as_tuple().digits) - 1
        mantissa, negative = digits, bool(sign)
    text = ("-" if negative else "") + mantissa[0]
    if precision > 1:
        text += "." + mantissa[1:]
    return text + "E" + ("-" if exp < 0 else "+") + str(abs(exp)).rjust(3, "0")


for line in sys.stdin:
    if not line.strip():
        continue
    value_text, decimals, precision = line.split()
    d = eighteen_digits(float.fromhex(value_text))
    print(fixed(d, int(decimals)) + "\t" + exponent(d, int(precision)))
