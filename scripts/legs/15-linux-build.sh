#!/usr/bin/env bash
# The tests of the Linux build itself (CTest label "build"): configuring as a
# new user would, installing and building hosts against the install with
# find_package, pkg-config and the README's commands, and the libraries'
# exported symbols. They reuse the Linux leg's build.
set -euo pipefail
cd "$(dirname "$0")/../.."
scripts/install-deps.sh

# Every tool the build-system tests need must be there: a missing one
# fails the configure rather than leaving its tests out.
export OSTRA_REQUIRE_ALL_TOOLS=1
cmake --workflow --preset linux-build
