#!/usr/bin/env bash
# Builds the benchmark suite in Release and runs it: every benchmark five
# times, in shuffled order, reporting medians. Installs what is missing first.
#
#   scripts/bench.sh              the whole suite (about ten minutes)
#   scripts/bench.sh ratios       only the ratios, heap figures and threads
#   scripts/bench.sh REGEX        only the benchmarks whose names match REGEX
#
# REPETITIONS=N changes the number of runs per benchmark. The results are
# also written to build/bench/results.json (queries and heap figures),
# build/bench/loading.json (loading times) and build/bench/c_boundary.json
# (the C query against the C++ query).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh

build=build/bench
cmake -S . -B "${build}" -DCMAKE_BUILD_TYPE=Release -DOSTRA_BUILD_BENCHMARKS=ON \
  -DOSTRA_BUILD_TESTS=OFF -DOSTRA_BUILD_TOOLS=OFF -DOSTRA_BUILD_EXAMPLES=OFF -DOSTRA_INSTALL=OFF
cmake --build "${build}" -j "$(nproc)" --target ostra_benchmarks ostra_loading_benchmarks \
  ostra_c_boundary_benchmarks

filter="${1:-.}"
[[ "${filter}" == ratios ]] && filter='Over|Growth|Heap|Concurrent'
lscpu | grep -E '^(Model name|CPU\(s\)|Thread|Core)' || true
run() {
  local program="$1" results="$2"
  "${build}/bench/${program}" \
    --benchmark_filter="${filter}" \
    --benchmark_min_time=0.2 \
    --benchmark_repetitions="${REPETITIONS:-5}" \
    --benchmark_enable_random_interleaving=true \
    --benchmark_report_aggregates_only=true \
    --benchmark_out="${build}/${results}" --benchmark_out_format=json
}
run ostra_benchmarks results.json
run ostra_loading_benchmarks loading.json
run ostra_c_boundary_benchmarks c_boundary.json
