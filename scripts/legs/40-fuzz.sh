#!/usr/bin/env bash
# Builds the fuzz targets with clang, libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer, replays the committed corpus, then fuzzes each
# target for OSTRA_FUZZ_SECONDS (60 by default). New inputs go to a scratch
# corpus under the build directory, never into fuzz/corpus.
set -euo pipefail
cd "$(dirname "$0")/../.."
scripts/install-deps.sh fuzz

build=build/fuzz
seconds="${OSTRA_FUZZ_SECONDS:-60}"
cmake -S . -B "${build}" -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DOSTRA_WARNINGS_AS_ERRORS="${OSTRA_WERROR:-OFF}" -DOSTRA_BUILD_FUZZERS=ON \
  -DOSTRA_SANITIZE=address,undefined -DOSTRA_BUILD_TESTS=OFF -DOSTRA_BUILD_TOOLS=OFF \
  -DOSTRA_BUILD_EXAMPLES=OFF -DOSTRA_BUILD_BENCHMARKS=OFF -DOSTRA_INSTALL=OFF
cmake --build "${build}" -j "$(nproc)"
ctest --test-dir "${build}" --output-on-failure

for target in init depth_guard; do
  scratch="${build}/corpus-${target}"
  mkdir -p "${scratch}"
  # Crash reproducers land in the build directory, next to the scratch corpus.
  "${build}/fuzz/ostra_${target}_fuzzer" -max_total_time="${seconds}" -print_final_stats=1 \
    -dict=fuzz/xml.dict -artifact_prefix="${build}/${target}-" "${scratch}" "fuzz/corpus/${target}"
done
