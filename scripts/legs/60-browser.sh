#!/usr/bin/env bash
# The tool's HTML pages in a real browser: installs chromium and
# playwright-core, then runs the browser test on the Linux build, which
# here must run rather than skip.
set -euo pipefail
cd "$(dirname "$0")/../.."
scripts/install-deps.sh browser

cmake --preset linux
cmake --build build/linux --target ostra_features
OSTRA_REQUIRE_BROWSER=1 ctest --test-dir build/linux -R '^cli\.html_pages_in_browser$' --output-on-failure \
  --no-tests=error
