#!/usr/bin/env bash
# The benchmark suite is not a test: this leg only builds it in Release and
# runs every benchmark for a moment, to show that each still works. The
# claims behind the figures (no allocation in queries, and the shortcuts'
# answers) are tests of the Linux leg.
set -euo pipefail
cd "$(dirname "$0")/../.."
scripts/install-deps.sh

cmake --workflow --preset bench
for program in build/bench/bench/ostra_*benchmarks; do
  "${program}" --benchmark_min_time=0.01 --benchmark_format=console
done
