#!/usr/bin/env bash
# The Linux build: both libraries, tests, tools, examples, benchmarks and the
# fuzz targets' corpus replay; the test suite under CTest, except the tests
# of the build itself, which scripts/legs/15-linux-build.sh runs; then the
# timing of check's cost, which the everyday run leaves out.
set -euo pipefail
cd "$(dirname "$0")/../.."
scripts/install-deps.sh

cmake --workflow --preset linux
ctest --test-dir build/linux -L '^cost$' --output-on-failure --no-tests=error
