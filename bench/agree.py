#!/usr/bin/env python3
"""Runs a benchmark again until its figures hold.

    bench/agree.py [--tolerance 0.10] [--max-runs 5] [--floor 0.05] [--counter NAME]... \
        -- COMMAND [ARGUMENT...]

On a shared machine one run's figures may be another program's: so the
command is run again and again, and each figure is kept only once two runs
agree on it within the tolerance (|a - b| <= tolerance * min(a, b)). It stops
when every figure has such a pair, or after --max-runs runs.

The command is a Google Benchmark program (run with --benchmark_out in JSON;
a figure is each benchmark's median aggregate when it repeats, else its time,
and each --counter of it), or one that prints lines "NAME median VALUE ..."
(bench_load). Figures below --floor (in the benchmark's unit) agree whatever
they are: timer noise, not the program, moves them.

Prints a table in Markdown: each figure, the mean of the first two runs that
agree on it, and every run's value; then the load average at each run's
start, and the figures that never agreed.
"""

import argparse
import itertools
import json
import os
import re
import subprocess
import sys
import tempfile


def google_benchmark_figures(path, counters):
    with open(path, encoding="utf-8") as file:
        report = json.load(file)
    entries = report.get("benchmarks", [])
    repeated = any(entry.get("run_type") == "aggregate" for entry in entries)
    figures = {}
    for entry in entries:
        if repeated and entry.get("aggregate_name") != "median":
            continue
        if not repeated and entry.get("run_type") != "iteration":
            continue
        name = entry["run_name"] if repeated else entry["name"]
        unit = entry.get("time_unit", "ns")
        figures[f"{name} [{unit}]"] = entry["real_time"]
        for counter in counters:
            if counter in entry:
                figures[f"{name} {counter}"] = entry[counter]
    return figures


LINE = re.compile(r"^(\S.*?)\s+median\s+([0-9.]+)")


def printed_figures(output):
    figures = {}
    for line in output.splitlines():
        match = LINE.match(line)
        if match:
            figures[match.group(1)] = float(match.group(2))
    return figures


def run_once(command, counters, is_google_benchmark):
    with tempfile.TemporaryDirectory() as folder:
        out = os.path.join(folder, "report.json")
        flags = [f"--benchmark_out={out}", "--benchmark_out_format=json"]
        result = subprocess.run(command + (flags if is_google_benchmark else []), capture_output=True, text=True)
        if result.returncode != 0:
            sys.stderr.write(result.stdout + result.stderr)
            raise SystemExit(f"{command[0]} failed with exit code {result.returncode}")
        if is_google_benchmark:
            return google_benchmark_figures(out, counters)
        return printed_figures(result.stdout)


def takes_benchmark_flags(command):
    """Whether the program is a Google Benchmark one (bench_load is not)."""
    probe = subprocess.run(command[:1] + ["--help"], capture_output=True, text=True)
    return "benchmark_out" in probe.stdout + probe.stderr


def agreeing_pair(values, tolerance, floor):
    present = [(i, v) for i, v in enumerate(values) if v is not None]
    for (i, a), (j, b) in itertools.combinations(present, 2):
        if max(a, b) < floor or abs(a - b) <= tolerance * min(a, b):
            return i, j
    return None


def number(value):
    if value is None:
        return "–"
    return f"{value:.3g}" if value < 100 else f"{value:.0f}"


def main():
    parser = argparse.ArgumentParser(description="Runs a benchmark until two runs agree on every figure.")
    parser.add_argument("--tolerance", type=float, default=0.10)
    parser.add_argument("--max-runs", type=int, default=5)
    parser.add_argument("--floor", type=float, default=0.05)
    parser.add_argument("--counter", action="append", default=[])
    parser.add_argument("command", nargs=argparse.REMAINDER)
    options = parser.parse_args()
    command = options.command[1:] if options.command[:1] == ["--"] else options.command
    if not command:
        parser.error("no command to run")

    is_google_benchmark = takes_benchmark_flags(command)
    runs = []
    loads = []
    while len(runs) < options.max_runs:
        with open("/proc/loadavg", encoding="ascii") as file:
            loads.append(" ".join(file.read().split()[:3]))
        runs.append(run_once(command, options.counter, is_google_benchmark))
        names = list(dict.fromkeys(name for run in runs for name in run))
        pending = [n for n in names if not agreeing_pair([r.get(n) for r in runs], options.tolerance, options.floor)]
        print(f"run {len(runs)}: {len(names) - len(pending)} of {len(names)} figures agree", file=sys.stderr)
        if len(runs) >= 2 and not pending:
            break

    header = "| figure | agreed | " + " | ".join(f"run {i + 1}" for i in range(len(runs))) + " |"
    print(header)
    print("|---" * (2 + len(runs)) + "|")
    never = []
    for name in names:
        values = [run.get(name) for run in runs]
        pair = agreeing_pair(values, options.tolerance, options.floor)
        agreed = number((values[pair[0]] + values[pair[1]]) / 2) if pair else "none"
        if not pair:
            never.append(name)
        print(f"| {name} | {agreed} | " + " | ".join(number(v) for v in values) + " |")
    print()
    print("Load average (1, 5, 15 minutes) at each run's start: " + "; ".join(loads) + ".")
    if never:
        print(f"No two of {len(runs)} runs agreed within {options.tolerance:.0%} on: " + ", ".join(never) + ".")
    return 0


if __name__ == "__main__":
    sys.exit(main())
