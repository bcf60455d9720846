#!/usr/bin/env bash
# Line and branch coverage of the library's own code (src/) by the whole
# test suite, the tool's tests included:
#
#   scripts/coverage.sh          prints the summary; HTML in build/coverage/html
#
# Builds build/coverage with OSTRA_COVERAGE, runs CTest and reports with
# gcovr. Branches that only the compiler's exception cleanup takes are left
# out of the branch figure; lines are counted as they are.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh coverage

build=build/coverage
cmake -S . -B "${build}" -DCMAKE_BUILD_TYPE=Debug -DOSTRA_COVERAGE=ON \
  -DOSTRA_BUILD_TOOLS=ON -DOSTRA_BUILD_EXAMPLES=OFF -DOSTRA_BUILD_BENCHMARKS=OFF
cmake --build "${build}" -j "$(nproc)"
# Counters from an earlier run would add up with this one's.
find "${build}" -name '*.gcda' -delete
ctest --test-dir "${build}" --output-on-failure -j "$(nproc)"

mkdir -p "${build}/html"
gcovr --root . --object-directory "${build}" --filter 'src/' --exclude-throw-branches \
  --exclude-unreachable-branches --print-summary \
  --html-details "${build}/html/index.html" --txt "${build}/coverage.txt" "${build}"
cat "${build}/coverage.txt"
