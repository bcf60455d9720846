#!/usr/bin/env bash
# Installs the Debian packages that building and testing need, and nothing
# that is already there. Safe to run any number of times.
#
#   scripts/install-deps.sh            the Linux build and its tests
#   scripts/install-deps.sh windows    also the MinGW-w64 cross compiler, Wine, and
#                                      llvm-dlltool, clang and lld for MSVC-style hosts
#   scripts/install-deps.sh fuzz       also clang's sanitizer and fuzzer runtimes
#   scripts/install-deps.sh coverage   also gcovr, for scripts/coverage.sh
#   scripts/install-deps.sh browser    also chromium and Node.js, and playwright-core
#                                      into tests/browser/node_modules, for the
#                                      browser test of the tool's HTML pages
#   scripts/install-deps.sh bindings   also Python's venv and pytest, Node.js and npm,
#                                      for the language bindings' leg
#   scripts/install-deps.sh sarif      also npm and the SARIF Multitool, which a
#                                      test runs on check's SARIF output; it goes
#                                      to ${OSTRA_SARIF_DIR:-~/.local/share/ostra/sarif}
set -euo pipefail

# ninja-build is the presets' generator, which builds on every core;
# python3 runs the C library's ctypes test; clang-tools-14, lld-14 and llvm-14
# give the clang-cl toolchain that the configure checks use; libxml2 is the
# strict parser of the tool's check, and xmllint validates the schema;
# dpkg-dev (dpkg-shlibdeps) and file let CPack make the DEB packages, whose
# test reads them with dpkg-deb; libtomlplusplus-dev reads the tool's
# project file; valgrind watches the C library loaded and unloaded by a
# plugin host; node-typescript's tsc checks the TypeScript that
# ostra-features codegen writes (and brings node, which parses its
# JavaScript).
packages=(cmake ninja-build g++ make libboost1.81-dev googletest libgtest-dev libbenchmark-dev pkg-config binutils
  python3 clang-tools-14 lld-14 llvm-14 libxml2-dev libxml2-utils dpkg-dev file libtomlplusplus-dev
  valgrind node-typescript)
for extra in "$@"; do
  case "${extra}" in
    # llvm's llvm-dlltool makes the C DLL's import library for MSVC-style
    # linkers; clang and lld build and link the MSVC-style test host.
    windows) packages+=(g++-mingw-w64-x86-64-posix wine64 llvm clang lld) ;;
    fuzz) packages+=(clang libclang-rt-14-dev) ;;
    coverage) packages+=(gcovr) ;;
    browser)
      packages+=(chromium nodejs)
      # Some builds of nodejs carry npm themselves and conflict with the package.
      command -v npm > /dev/null || packages+=(npm)
      ;;
    sarif) command -v npm > /dev/null || packages+=(npm) ;;
    # The Python package installs into a venv of Debian's python3, which
    # then sees Debian's pytest; the Node package needs node and npm.
    bindings)
      packages+=(python3-venv python3-pytest nodejs)
      command -v npm > /dev/null || packages+=(npm)
      ;;
    *) echo "install-deps.sh: unknown component '${extra}'" >&2; exit 2 ;;
  esac
done

# playwright-core as tests/browser/package-lock.json pins it; it drives the
# system's chromium and downloads no browser of its own.
install_playwright() {
  local dir
  dir="$(cd "$(dirname "$0")/../tests/browser" && pwd)"
  [[ -f "${dir}/node_modules/playwright-core/package.json" ]] && return 0
  (cd "${dir}" && PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1 npm ci --no-audit --no-fund)
}

# The SARIF Multitool, at the version the test was written against. npm may
# leave the package's own postinstall step (which makes the program
# executable) unrun, so that step is done here.
install_sarif_multitool() {
  local dir="${OSTRA_SARIF_DIR:-${HOME}/.local/share/ostra/sarif}"
  local program="${dir}/node_modules/@microsoft/sarif-multitool-linux/Sarif.Multitool"
  if [[ ! -f "${program}" ]]; then
    npm install --no-audit --no-fund --prefix "${dir}" @microsoft/sarif-multitool-linux@5.7.0
  fi
  chmod u+x "${program}"
}

missing=()
for package in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "${package}" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("${package}")
  fi
done
if [[ ${#missing[@]} -ne 0 ]]; then
  sudo=()
  if [[ $(id -u) -ne 0 ]]; then sudo=(sudo); fi
  export DEBIAN_FRONTEND=noninteractive
  "${sudo[@]}" apt-get update -qq
  "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
for extra in "$@"; do
  case "${extra}" in
    browser) install_playwright ;;
    sarif) install_sarif_multitool ;;
  esac
done
