"""Mean kinetic temperature by the textbook formula, as an independent check.

Each input line: activation energy in kJ/mol, then the temperatures in degrees Celsius.
Each output line: the MKT in degrees Celsius.
"""
import math
import sys

R = 8.314472e-3  # kJ/(mol K)

for line in sys.stdin:
    fields = [float(x) for x in line.split()]
    if not fields:
        continue
    delta_h, temperatures = fields[0], fields[1:]
    mean = math.fsum(math.exp(-delta_h / (R * (t + 273.15))) for t in temperatures) / len(temperatures)
    print(repr(delta_h / R / -math.log(mean) - 273.15))
