#!/usr/bin/env bash
# Builds the fuzz targets with clang, libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer, replays the committed corpus, then fuzzes each
# target for OSTRA_FUZZ_SECONDS (60 by default). New inputs go to a scratch
# corpus under the build directory, never into fuzz/corpus.
set -euo pipefail
cd "$(dirname "$0")/../.."
scripts/install-deps.sh fuzz

cmake --workflow --preset fuzz

build=build/fuzz
seconds="${OSTRA_FUZZ_SECONDS:-60}"
for fuzzer in "${build}"/fuzz/ostra_*_fuzzer; do
  target="$(basename "${fuzzer}" _fuzzer)"
  target="${target#ostra_}"
  scratch="${build}/corpus-${target}"
  mkdir -p "${scratch}"
  # Crash reproducers land in the build directory, next to the scratch corpus.
  "${fuzzer}" -max_total_time="${seconds}" -print_final_stats=1 \
    -dict=fuzz/xml.dict -artifact_prefix="${build}/${target}-" "${scratch}" "fuzz/corpus/${target}"
done
