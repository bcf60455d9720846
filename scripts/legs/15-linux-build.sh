#!/usr/bin/env bash
# The tests of the Linux build itself (CTest label "build"): configuring as a
# new user would, installing and building hosts against the install with
# find_package, pkg-config and the README's commands, and the libraries'
# exported symbols. They reuse the Linux leg's build.
set -euo pipefail
cd "$(dirname "$0")/../.."
scripts/install-deps.sh

cmake --workflow --preset linux-build
