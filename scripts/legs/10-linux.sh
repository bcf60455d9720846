#!/usr/bin/env bash
# The Linux build: both libraries, tests, tools, examples, benchmarks and the
# fuzz targets' corpus replay; the whole test suite under CTest, including
# the install, find_package, pkg-config and configure checks.
set -euo pipefail
cd "$(dirname "$0")/../.."
scripts/install-deps.sh

cmake --workflow --preset linux
