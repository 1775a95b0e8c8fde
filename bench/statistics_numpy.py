#!/usr/bin/python3
"""The statistics pass against numpy on the same samples.

Runs the statistics benchmark program for the heaviest view (both temperatures, channels 1 and 3
of 131072 samples), then times numpy doing the MKT, minimum, maximum and mean over the same two
channels, and prints the ratios of the pass and of the plain C++ reference loop to numpy.

    bench/statistics_numpy.py [path of bench_StatisticsBench]

The program is looked for in build/bench and build/release when no path is given (a Release
build with the benchmarks: cmake -B build/bench -DCMAKE_BUILD_TYPE=Release -DKVW_TESTS=OFF).
"""

import json
import pathlib
import statistics
import subprocess
import sys
import time

import numpy

SAMPLES = 131072
CHANNELS = (1, 3)
DELTA_H = 83.14472  # kJ/mol, the default activation energy
GAS_CONSTANT = 8.314472
RUNS = 200
MISSING_EVERY = 4096
MISSING_VALUE = -123456.78
MISSING_TOLERANCE = 0.0001


def bench_program():
    if len(sys.argv) > 1:
        return pathlib.Path(sys.argv[1])
    root = pathlib.Path(__file__).resolve().parent.parent
    for folder in ("build/bench", "build/release"):
        candidate = root / folder / "bench" / "bench_StatisticsBench"
        if candidate.exists():
            return candidate
    sys.exit("bench_StatisticsBench not found: build it or give its path")


def pass_times(program):
    """Medians in ms of the whole pass and of the C++ reference, for the view of both temperatures."""
    output = subprocess.run(
        [str(program), "--benchmark_filter=StatisticsPass/5/", "--benchmark_format=json"],
        check=True, capture_output=True, text=True).stdout
    run = json.loads(output)["benchmarks"][0]
    return run["pass_ms"], run["reference_ms"]


def channel_samples(channel):
    # The samples of the benchmark's data set: repeated warm-cool cycles in hundredths of a degree,
    # one in MISSING_EVERY missing.
    x = numpy.round((27.5 + 32.5 * numpy.cos(numpy.arange(SAMPLES) * 0.0005 + channel)) * 100) / 100
    x[MISSING_EVERY - 1::MISSING_EVERY] = MISSING_VALUE
    return x


def numpy_pass(channels):
    energy = DELTA_H * 1000.0 / GAS_CONSTANT
    results = []
    for samples in channels:
        # Like the pass and the C++ reference, numpy leaves the missing samples out.
        x = samples[numpy.isfinite(samples) & (numpy.abs(samples - MISSING_VALUE) > MISSING_TOLERANCE)]
        terms = numpy.exp(-energy / (x + 273.15)).sum()
        mkt = energy / -numpy.log(terms / x.size) - 273.15
        results.append((mkt, x.min(), x.max(), x.mean()))
    return results


def numpy_time(channels):
    times = []
    for _ in range(RUNS):
        start = time.perf_counter()
        numpy_pass(channels)
        times.append(time.perf_counter() - start)
    return statistics.median(times) * 1000


def main():
    pass_ms, reference_ms = pass_times(bench_program())
    numpy_ms = numpy_time([channel_samples(c) for c in CHANNELS])
    print(f"numpy MKT + min/max/mean, two channels: {numpy_ms:8.3f} ms")
    print(f"C++ reference loop:                     {reference_ms:8.3f} ms  ({reference_ms / numpy_ms:.2f}x numpy)")
    print(f"statistics pass:                        {pass_ms:8.3f} ms  ({pass_ms / numpy_ms:.2f}x numpy)")


if __name__ == "__main__":
    main()
