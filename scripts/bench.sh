#!/usr/bin/env bash
# Builds the benchmark suite in Release and runs it: every benchmark five
# times, in shuffled order, reporting medians. Installs what is missing first.
#
#   scripts/bench.sh              the whole suite (about ten minutes)
#   scripts/bench.sh ratios       only the ratios, heap figures and threads
#   scripts/bench.sh REGEX        only the benchmarks whose names match REGEX
#
# REPETITIONS=N changes the number of runs per benchmark. Each benchmark
# program's results are also written to build/bench/PROGRAM.json.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh

build=build/bench
cmake --workflow --preset bench

filter="${1:-.}"
[[ "${filter}" == ratios ]] && filter='Over|Growth|Heap|Concurrent'
lscpu | grep -E '^(Model name|CPU\(s\)|Thread|Core)' || true
for program in "${build}"/bench/ostra_*benchmarks; do
  "${program}" \
    --benchmark_filter="${filter}" \
    --benchmark_min_time=0.2 \
    --benchmark_repetitions="${REPETITIONS:-5}" \
    --benchmark_enable_random_interleaving=true \
    --benchmark_report_aggregates_only=true \
    --benchmark_out="${build}/$(basename "${program}").json" --benchmark_out_format=json
done
