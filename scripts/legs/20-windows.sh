#!/usr/bin/env bash
# The Windows build: ostra_feature_manager.dll cross-compiled with MinGW-w64,
# its export table checked, and the whole test suite run under Wine,
# including a host that runs from a folder holding only what ships.
set -euo pipefail
cd "$(dirname "$0")/../.."
scripts/install-deps.sh windows

cmake --preset windows -DOSTRA_WARNINGS_AS_ERRORS="${OSTRA_WERROR:-OFF}"
cmake --build --preset windows -j "$(nproc)"
# Stop this build's Wine server afterwards rather than leave it idling.
trap 'build/windows/run-under-wine.sh --stop-server >/dev/null 2>&1 || true' EXIT
# Wine's first start takes seconds; get it done before CTest lists the
# GoogleTest cases, which it waits for only so long.
build/windows/run-under-wine.sh cmd /c exit
ctest --preset windows -j "$(nproc)"
