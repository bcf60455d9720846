#!/usr/bin/env bash
# The Linux build: library, tests, tools, examples, benchmarks and the fuzz
# targets' corpus replay; the whole test suite under CTest, including the
# install and find_package checks.
set -euo pipefail
cd "$(dirname "$0")/../.."
scripts/install-deps.sh

build=build/linux
# The fuzz targets build as plain programs here and replay their corpus.
cmake -S . -B "${build}" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DOSTRA_BUILD_FUZZERS=ON \
  -DOSTRA_WARNINGS_AS_ERRORS="${OSTRA_WERROR:-OFF}"
cmake --build "${build}" -j "$(nproc)"
ctest --test-dir "${build}" --output-on-failure -j "$(nproc)"
