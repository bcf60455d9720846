#!/usr/bin/env bash
# The whole test suite under AddressSanitizer (with LeakSanitizer) and
# UndefinedBehaviorSanitizer, then the concurrent-readers test under
# ThreadSanitizer. Both builds use clang; any report fails the leg.
set -euo pipefail
cd "$(dirname "$0")/../.."
scripts/install-deps.sh fuzz

jobs="$(nproc)"
common=(-DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo
  -DOSTRA_WARNINGS_AS_ERRORS="${OSTRA_WERROR:-OFF}" -DOSTRA_BUILD_TOOLS=ON
  -DOSTRA_BUILD_EXAMPLES=OFF -DOSTRA_BUILD_BENCHMARKS=OFF
  # The install check builds an uninstrumented host against the library,
  # which an instrumented library cannot serve; the Linux leg runs it.
  -DOSTRA_INSTALL=OFF)

cmake -S . -B build/asan "${common[@]}" -DOSTRA_SANITIZE=address,undefined
cmake --build build/asan -j "${jobs}"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:detect_stack_use_after_return=1:strict_init_order=1 \
UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir build/asan --output-on-failure -j "${jobs}"

cmake -S . -B build/tsan "${common[@]}" -DOSTRA_SANITIZE=thread
cmake --build build/tsan -j "${jobs}" --target ostra_reliability_tests
TSAN_OPTIONS=halt_on_error=1 \
  ctest --test-dir build/tsan --output-on-failure -R '^ConcurrentReadersTest\.'
