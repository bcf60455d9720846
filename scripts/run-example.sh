#!/usr/bin/env bash
# Builds the library and its example host program, then runs the host on the
# bundled example configuration for a Windows and a macOS host.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh

build=build/example
cmake -S . -B "${build}" -DCMAKE_BUILD_TYPE=Release -DOSTRA_BUILD_TESTS=OFF \
  -DOSTRA_BUILD_BENCHMARKS=OFF >/dev/null
cmake --build "${build}" -j "$(nproc)" --target ostra_host_example >/dev/null
for platform in win64 mac64; do
  "${build}/examples/ostra_host_example" examples/features.xml "${platform}" de_DE pro
  echo
done
