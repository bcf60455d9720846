#!/usr/bin/env bash
# Builds everything and runs every test leg: installs what is missing, then
# runs scripts/legs/*.sh in order and stops at the first that fails.
#
#   scripts/test.sh              all legs
#   scripts/test.sh linux        only the legs whose file name contains "linux"
#
# Set OSTRA_WERROR=1 to treat compiler warnings as errors (CI does); every
# preset passes it on as CMAKE_COMPILE_WARNING_AS_ERROR.
set -euo pipefail
cd "$(dirname "$0")/.."

filter="${1:-}"
for leg in scripts/legs/*.sh; do
  [[ -n "${filter}" && "${leg}" != *"${filter}"* ]] && continue
  echo "=== ${leg}"
  bash "${leg}"
done
echo "=== all legs passed"
