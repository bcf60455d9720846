#!/usr/bin/env bash
# The benchmark suite is not a test: this leg only builds it in Release and
# runs every benchmark for a moment, to show that each still works. The
# claims behind the figures (no allocation in queries, and the shortcuts'
# answers) are tests of the Linux leg.
set -euo pipefail
cd "$(dirname "$0")/../.."
scripts/install-deps.sh

build=build/bench-ci
cmake -S . -B "${build}" -DCMAKE_BUILD_TYPE=Release -DOSTRA_BUILD_BENCHMARKS=ON \
  -DOSTRA_BUILD_TESTS=OFF -DOSTRA_BUILD_TOOLS=OFF -DOSTRA_BUILD_EXAMPLES=OFF -DOSTRA_INSTALL=OFF \
  -DOSTRA_WARNINGS_AS_ERRORS="${OSTRA_WERROR:-OFF}"
cmake --build "${build}" -j "$(nproc)" --target ostra_benchmarks
"${build}/bench/ostra_benchmarks" --benchmark_min_time=0.01 --benchmark_format=console
