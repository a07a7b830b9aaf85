#!/usr/bin/env python3
"""Runs every benchmark executable of a build and prints its comparisons.

Each folder bench/<Area>/ builds one executable, kyvex_bench_<area>, and
names what it compares in bench/<Area>/Comparisons.txt, one comparison a line:

    <engine benchmark>  <baseline benchmark>  [cpu]

with the benchmark names as the executable lists them (--benchmark_list_tests).
The ratio is engine time / baseline time, wall-clock unless "cpu" is given;
below 1.0 the engine is faster. With repetitions above 1 the medians are
compared. Full results go to <build>/bench/<area>.json.

Usage: bench.py BUILD_DIR [--repetitions N] [--interleave] [--filter AREA] [--names-only]
With --names-only nothing is timed: each comparison's benchmarks are only
looked up in the executable's list (a quick check for CI). With
--interleave the repetitions of an executable's benchmarks run in a random
order, so that a change in the machine's load during the run falls on both
sides of a comparison alike (for a shared machine).
Exit status 1 when an executable fails or a named benchmark is missing.
"""
import argparse
import glob
import json
import os
import subprocess
import sys

ROOT = os.path.normpath(os.path.join(os.path.dirname(__file__), ".."))


def read_comparisons(area_dir):
    path = os.path.join(area_dir, "Comparisons.txt")
    comparisons = []
    if not os.path.exists(path):
        return comparisons
    with open(path) as f:
        for line in f:
            fields = line.split("#", 1)[0].split()
            if fields:
                comparisons.append((fields[0], fields[1], "cpu" in fields[2:]))
    return comparisons


def area_folders():
    """Lower-case area name -> its folder under bench/."""
    folders = {}
    for list_file in glob.glob(os.path.join(ROOT, "bench", "*", "CMakeLists.txt")):
        folder = os.path.dirname(list_file)
        folders[os.path.basename(folder).lower()] = folder
    return folders


def run_benchmarks(executable, out_path, repetitions, interleave):
    args = [executable, f"--benchmark_out={out_path}", "--benchmark_out_format=json"]
    if repetitions > 1:
        args += [f"--benchmark_repetitions={repetitions}", "--benchmark_report_aggregates_only=true"]
    if interleave:
        args.append("--benchmark_enable_random_interleaving=true")
    log_path = out_path[:-len(".json")] + ".log"
    with open(log_path, "w") as log:
        status = subprocess.run(args, stdout=log, stderr=subprocess.STDOUT).returncode
    if status != 0:
        print(f"{os.path.basename(executable)} failed with status {status}; see {log_path}")
        return None
    with open(out_path) as f:
        return json.load(f)["benchmarks"]


def listed_names(executable):
    listing = subprocess.run([executable, "--benchmark_list_tests"], capture_output=True, text=True)
    if listing.returncode != 0:
        print(f"{os.path.basename(executable)} failed to list its benchmarks")
        return None
    return set(listing.stdout.split())


def times_by_name(results):
    """Benchmark name -> (real time, cpu time, unit); medians when aggregated."""
    times = {}
    for entry in results:
        if entry.get("run_type") == "aggregate" and entry.get("aggregate_name") != "median":
            continue
        name = entry.get("run_name", entry["name"])
        times[name] = (entry["real_time"], entry["cpu_time"], entry.get("time_unit", "ns"))
    return times


def check_names(area, comparisons, names):
    missing = sorted({name for pair in comparisons for name in pair[:2]} - set(names))
    for name in missing:
        print(f"{area}: no benchmark named {name}")
    if not missing:
        print(f"{area}: {len(comparisons)} comparisons name listed benchmarks")
    return not missing


def print_comparisons(area, comparisons, times):
    ok = True
    for engine, baseline, use_cpu in comparisons:
        missing = [name for name in (engine, baseline) if name not in times]
        if missing:
            print(f"{area}: no benchmark named {', '.join(missing)}")
            ok = False
            continue
        pick = 1 if use_cpu else 0
        engine_time, baseline_time = times[engine][pick], times[baseline][pick]
        unit = times[engine][2]
        clock = "cpu" if use_cpu else "wall"
        print(f"{area}: {engine} {engine_time:.4g} {unit} vs {baseline} {baseline_time:.4g} "
              f"{times[baseline][2]} ({clock}): ratio {engine_time / baseline_time:.2f}x")
    return ok


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("build_dir")
    parser.add_argument("--repetitions", type=int, default=1)
    parser.add_argument("--interleave", action="store_true", help="run the repetitions of all benchmarks in a random order")
    parser.add_argument("--filter", default="", help="run only the areas whose name contains this")
    parser.add_argument("--names-only", action="store_true", help="check the comparison names, time nothing")
    args = parser.parse_args()

    out_dir = os.path.join(args.build_dir, "bench")
    os.makedirs(out_dir, exist_ok=True)
    folders = area_folders()
    ok = True
    for area in sorted(folders):
        if args.filter not in area:
            continue
        executable = os.path.join(args.build_dir, "bin", f"kyvex_bench_{area}")
        if not os.path.exists(executable):
            print(f"{area}: {executable} was not built")
            ok = False
            continue
        if args.names_only:
            names = listed_names(executable)
            ok &= names is not None and check_names(area, read_comparisons(folders[area]), names)
            continue
        results = run_benchmarks(executable, os.path.join(out_dir, f"{area}.json"), args.repetitions, args.interleave)
        if results is None:
            ok = False
            continue
        ok &= print_comparisons(area, read_comparisons(folders[area]), times_by_name(results))
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
