#!/usr/bin/env bash
# The Linux build: library, tests, tools and examples; the whole test suite
# under CTest, including the install and find_package checks.
set -euo pipefail
cd "$(dirname "$0")/../.."
scripts/install-deps.sh

build=build/linux
cmake -S . -B "${build}" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DOSTRA_WARNINGS_AS_ERRORS="${OSTRA_WERROR:-OFF}"
cmake --build "${build}" -j "$(nproc)"
ctest --test-dir "${build}" --output-on-failure -j "$(nproc)"
