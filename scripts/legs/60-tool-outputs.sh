#!/usr/bin/env bash
# The tool's outputs checked by the programs that read them: the HTML pages
# in a real browser (chromium driven by playwright-core) and check's SARIF
# by the SARIF Multitool. Installs both, then runs the two tests on the
# Linux build, which here must run rather than skip.
set -euo pipefail
cd "$(dirname "$0")/../.."
scripts/install-deps.sh browser sarif

# Configured again, so that the build finds the Multitool installed just now.
cmake --preset linux
cmake --build build/linux --target ostra_features
OSTRA_REQUIRE_BROWSER=1 OSTRA_REQUIRE_SARIF_MULTITOOL=1 \
  ctest --test-dir build/linux -R '^cli\.(html_pages_in_browser|sarif_validates)$' \
  --output-on-failure --no-tests=error
