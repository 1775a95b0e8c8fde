"""Independent natural cubic spline: solves the full linear system for the second derivatives
with numpy and evaluates the textbook piecewise form (outside the knots, the end pieces extended).
Input on stdin: JSON {"x": [...], "y": [...], "at": [...]}; output: one value per line."""
import json
import sys

import numpy as np


def natural_spline(x, y):
    n = len(x)
    h = np.diff(x)
    m = np.zeros((n, n))
    r = np.zeros(n)
    m[0, 0] = m[-1, -1] = 1.0  # natural ends: second derivative 0
    for j in range(1, n - 1):
        m[j, j - 1] = h[j - 1]
        m[j, j] = 2.0 * (h[j - 1] + h[j])
        m[j, j + 1] = h[j]
        r[j] = 6.0 * ((y[j + 1] - y[j]) / h[j] - (y[j] - y[j - 1]) / h[j - 1])
    second = np.linalg.solve(m, r)

    def value(t):
        j = int(np.clip(np.searchsorted(x, t, side="right") - 1, 0, n - 2))
        a, b, hj = x[j], x[j + 1], h[j]
        return (second[j] * (b - t) ** 3 / (6 * hj) + second[j + 1] * (t - a) ** 3 / (6 * hj)
                + (y[j] / hj - second[j] * hj / 6) * (b - t) + (y[j + 1] / hj - second[j + 1] * hj / 6) * (t - a))

    return value


def main():
    data = json.load(sys.stdin)
    spline = natural_spline(np.array(data["x"], float), np.array(data["y"], float))
    for t in data["at"]:
        print(repr(float(spline(t))))


main()
