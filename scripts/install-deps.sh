#!/usr/bin/env bash
# Installs the Debian packages that building and testing need, and nothing
# that is already there. Safe to run any number of times.
#
#   scripts/install-deps.sh            the Linux build and its tests
#   scripts/install-deps.sh windows    also the MinGW-w64 cross compiler and Wine
#   scripts/install-deps.sh fuzz       also clang's sanitizer and fuzzer runtimes
#   scripts/install-deps.sh coverage   also gcovr, for scripts/coverage.sh
#   scripts/install-deps.sh sarif      also npm and the SARIF Multitool, which a
#                                      test runs on check's SARIF output; it goes
#                                      to ${OSTRA_SARIF_DIR:-~/.local/share/ostra/sarif}
set -euo pipefail

# python3 runs the C library's ctypes test; clang-tools-14, lld-14 and llvm-14
# give the clang-cl toolchain that the configure checks use; libxml2 is the
# strict parser of the tool's check, and xmllint validates the schema.
packages=(cmake g++ make libboost1.81-dev googletest libgtest-dev libbenchmark-dev pkg-config binutils
  python3 clang-tools-14 lld-14 llvm-14 libxml2-dev libxml2-utils)
for extra in "$@"; do
  case "${extra}" in
    windows) packages+=(g++-mingw-w64-x86-64-posix wine64) ;;
    fuzz) packages+=(clang libclang-rt-14-dev) ;;
    coverage) packages+=(gcovr) ;;
    sarif) packages+=(npm) ;;
    *) echo "install-deps.sh: unknown component '${extra}'" >&2; exit 2 ;;
  esac
done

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
  if [[ ${extra} == sarif ]]; then
    # npm may leave the package's own postinstall step (which makes the
    # program executable) unrun, so that step is done here.
    sarif_dir="${OSTRA_SARIF_DIR:-${HOME}/.local/share/ostra/sarif}"
    npm install --no-audit --no-fund --prefix "${sarif_dir}" @microsoft/sarif-multitool-linux@5.7.0
    chmod u+x "${sarif_dir}/node_modules/@microsoft/sarif-multitool-linux/Sarif.Multitool"
  fi
done
