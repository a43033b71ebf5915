#!/usr/bin/env python3
"""Runs the comparisons of the benchmark program and prints each pair's ratio.

    tools/bench_ratios.py BUILD/bench/boxing_bench [FILTER] [-- BENCHMARK OPTIONS...]

A comparison is two entries named Compare/<case>/ours and
Compare/<case>/baseline (or a baseline whose name is the case's with a
suffix, Compare/<case>-memset/baseline beside Compare/<case>/ours). With
repetitions the medians are paired; otherwise the single runs. Times are
processor time per iteration.
"""
import json
import subprocess
import sys


def run(program, pattern, extra):
    command = [program, "--benchmark_filter=" + pattern, "--benchmark_format=json"] + extra
    output = subprocess.run(command, check=True, capture_output=True, text=True).stdout
    return json.loads(output)["benchmarks"]


def times_by_name(entries):
    medians = {}
    singles = {}
    for entry in entries:
        name = entry.get("run_name", entry["name"])
        if entry.get("run_type") == "aggregate":
            if entry.get("aggregate_name") == "median":
                medians[name] = entry
        else:
            singles.setdefault(name, entry)
    chosen = singles
    chosen.update(medians)
    return {name: nanoseconds(entry) for name, entry in chosen.items()}


def nanoseconds(entry):
    scale = {"ns": 1.0, "us": 1e3, "ms": 1e6, "s": 1e9}[entry.get("time_unit", "ns")]
    return entry["cpu_time"] * scale


def pairs(times):
    """(case, ours, baseline name, baseline) for every ours with its baselines."""
    for name in sorted(times):
        if not (name.startswith("Compare/") and name.endswith("/ours")):
            continue
        case = name[len("Compare/"):-len("/ours")]
        for other in sorted(times):
            if not other.endswith("/baseline"):
                continue
            other_case = other[len("Compare/"):-len("/baseline")]
            if other_case == case or other_case.startswith(case + "-"):
                yield other_case, times[name], times[other]


def main():
    args = sys.argv[1:]
    extra = []
    if "--" in args:
        cut = args.index("--")
        args, extra = args[:cut], args[cut + 1:]
    if not args:
        sys.exit(__doc__)
    program = args[0]
    pattern = "^Compare/" + (args[1] if len(args) > 1 else "")
    times = times_by_name(run(program, pattern, extra))
    rows = list(pairs(times))
    if not rows:
        sys.exit("no Compare/<case>/ours with its baseline matched " + pattern)
    width = max(len(case) for case, _, _ in rows)
    print(f"{'case':<{width}}  {'ours ns':>12}  {'baseline ns':>12}  {'ratio':>7}")
    for case, ours, baseline in rows:
        print(f"{case:<{width}}  {ours:12.1f}  {baseline:12.1f}  {ours / baseline:7.3f}")


if __name__ == "__main__":
    main()
