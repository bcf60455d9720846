#!/usr/bin/env bash
# Builds the library and ostra-features, then shows what the library answers
# for every feature of the bundled example configuration, for a Windows and a
# macOS host, and as a matrix over a few hosts.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh

build=build/example
cmake -S . -B "${build}" -DCMAKE_BUILD_TYPE=Release -DOSTRA_BUILD_TESTS=OFF \
  -DOSTRA_BUILD_BENCHMARKS=OFF >/dev/null
cmake --build "${build}" -j "$(nproc)" --target ostra_features ostra_host_example >/dev/null
tool="${build}/tools/ostra-features/ostra-features"
for platform in win64 mac64; do
  echo "platform=${platform} language=de_DE licensing=pro"
  "${tool}" eval examples/features.xml --platform "${platform}" --language de_DE --licensing pro
  echo
done
"${tool}" matrix examples/features.xml --platforms win64,mac64 --languages en_US,de_DE \
  --licensing pro,home
