#!/usr/bin/env bash
# The Windows build: both DLLs cross-compiled with MinGW-w64 and the test
# suite run under Wine, including hosts that run from folders holding only
# what ships; the tests of the build itself are scripts/legs/25-windows-build.sh.
set -euo pipefail
cd "$(dirname "$0")/../.."
scripts/install-deps.sh windows

# Stop this build's Wine server afterwards rather than leave it idling.
trap 'build/windows/run-under-wine.sh --stop-server >/dev/null 2>&1 || true' EXIT
cmake --workflow --preset windows
