#!/usr/bin/env bash
# The test suite under AddressSanitizer (with LeakSanitizer) and
# UndefinedBehaviorSanitizer, all but the tests of the build itself (the
# build legs run those), then the concurrent-readers test under
# ThreadSanitizer. Both builds use clang; any report fails the leg.
set -euo pipefail
cd "$(dirname "$0")/../.."
scripts/install-deps.sh fuzz

cmake --workflow --preset asan
cmake --workflow --preset tsan
