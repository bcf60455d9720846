#!/usr/bin/env bash
# Line and branch coverage of the library's own code (src/) by the whole
# test suite, the tool's tests included:
#
#   scripts/coverage.sh          prints the summary; HTML in build/coverage/html
#
# Builds build/coverage with the coverage preset (OSTRA_COVERAGE), runs
# CTest and reports with gcovr. Branches that only the compiler's exception cleanup takes are left
# out of the branch figure; lines are counted as they are.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh coverage

build=build/coverage
# Counters from an earlier run would add up with this one's.
if [[ -d "${build}" ]]; then find "${build}" -name '*.gcda' -delete; fi
cmake --workflow --preset coverage

mkdir -p "${build}/html"
gcovr --root . --object-directory "${build}" --filter 'src/' --exclude-throw-branches \
  --exclude-unreachable-branches --print-summary \
  --html-details "${build}/html/index.html" --txt "${build}/coverage.txt" "${build}"
cat "${build}/coverage.txt"
