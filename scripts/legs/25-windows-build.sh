#!/usr/bin/env bash
# The tests of the Windows build itself (CTest label "build"): the DLLs'
# export, import and version tables, and MinGW hosts built against the
# install and run under Wine. They reuse the Windows leg's build.
set -euo pipefail
cd "$(dirname "$0")/../.."
scripts/install-deps.sh windows

# Stop this build's Wine server afterwards rather than leave it idling.
trap 'build/windows/run-under-wine.sh --stop-server >/dev/null 2>&1 || true' EXIT
# Every tool the build-system tests need must be there: a missing one
# fails the configure rather than leaving its tests out.
export OSTRA_REQUIRE_ALL_TOOLS=1
cmake --workflow --preset windows-build
