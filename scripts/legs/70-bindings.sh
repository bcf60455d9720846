#!/usr/bin/env bash
# The language bindings, each installed from the tree as a user installs
# it, into a fresh folder, then tested there: the package's own tests (the
# shared table of cases among them), its cost beside a bare call of the C
# library, and its memory under valgrind. The Python package asks no
# package index; the Node package takes its dependencies (koffi, whose
# binary is a package of its own, and the OpenFeature SDKs) from npm, as
# its lockfile pins them.
#
# Each language is a function below, run in the order of `languages`; a
# new binding adds its function and its name there.
set -euo pipefail
cd "$(dirname "$0")/../.."
scripts/install-deps.sh bindings windows

root="$(pwd)"
work="$(mktemp -d)"
trap 'rm -rf "${work}"' EXIT
# Debian's interpreter, as a user of the distribution has it, whatever
# else PATH holds.
python=/usr/bin/python3

# The C library the packages ship (the build's stripped copy), from the
# Linux preset, and the Windows DLL, whose wheel is built and read but not
# run (no Windows Python here).
build_c_libraries() {
  cmake --preset linux > /dev/null
  cmake --build build/linux --target ostra_packaged_c_library
  cmake --preset windows > /dev/null
  cmake --build build/windows --target ostra_packaged_c_library
}

# Fails when the library FILE still carries a symbol table or debug
# sections, which no caller of a package needs.
check_stripped() {
  "${python}" - "$1" << 'PY'
import sys
data = open(sys.argv[1], "rb").read()
left = [name for name in (b".symtab", b".debug_info", b".debug_line") if name + b"\0" in data]
assert not left, (sys.argv[1], left)
print("stripped:", sys.argv[1].rsplit("/", 1)[-1], len(data), "bytes")
PY
}

python_binding() {
  local venv="${work}/python"
  local package="${root}/bindings/python"
  "${python}" -m venv --system-site-packages "${venv}"
  # The package builds with its in-tree backend alone: no index is asked.
  (cd "${work}" && "${venv}/bin/pip" install --no-index --disable-pip-version-check --quiet "${package}")
  (cd "${work}" && env -u OSTRA_C_LIBRARY "${venv}/bin/python" - "${venv}" << 'PY'
import os, sys
import ostra
venv = os.path.realpath(sys.argv[1])
assert os.path.realpath(ostra.__file__).startswith(venv + os.sep), ostra.__file__
assert os.path.realpath(ostra.library_path()).startswith(venv + os.sep), ostra.library_path()
print("ostra", ostra.version(), "from", os.path.dirname(ostra.__file__))
PY
  )
  # Its tests, run from outside the tree against the installed package
  # and the library inside it.
  (cd "${work}" && env -u OSTRA_C_LIBRARY "${venv}/bin/python" -m pytest -q -p no:cacheprovider \
    "${package}/tests")

  # Wheels: one for this machine and one for Windows, each holding its library.
  (cd "${work}" && "${venv}/bin/pip" wheel --no-index --disable-pip-version-check --quiet -w "${work}/wheels" "${package}")
  (cd "${work}" && OSTRA_C_LIBRARY="${root}/build/windows/packaged/ostra_feature_manager_c.dll" \
    "${venv}/bin/pip" wheel --no-index --disable-pip-version-check --quiet -w "${work}/wheels" "${package}")
  "${python}" - "${work}/wheels" << 'PY'
import glob, os, sys, zipfile
wheels = {os.path.basename(path).rsplit("-", 1)[1]: path for path in glob.glob(sys.argv[1] + "/*.whl")}
for tag, library in [("linux_x86_64.whl", "ostra/libostra_feature_manager_c.so.1"),
                     ("win_amd64.whl", "ostra/ostra_feature_manager_c.dll")]:
    wheel = zipfile.ZipFile(wheels[tag])
    names = wheel.namelist()
    assert library in names and "ostra/py.typed" in names, (tag, names)
    with open(os.path.join(sys.argv[1], tag + ".library"), "wb") as copy:
        copy.write(wheel.read(library))
print("wheels:", ", ".join(sorted(os.path.basename(path) for path in wheels.values())))
PY
  for library in "${work}"/wheels/*.library; do check_stripped "${library}"; done

  (cd "${work}" && env -u OSTRA_C_LIBRARY "${venv}/bin/python" "${package}/bench/query_cost.py" \
    --limit 1.5)
  # Growth is read from the C heap's own count, leaks by valgrind.
  (cd "${work}" && env -u OSTRA_C_LIBRARY "${venv}/bin/python" "${package}/tests/memory_check.py")
  (cd "${work}" && env -u OSTRA_C_LIBRARY PYTHONMALLOC=malloc valgrind -q --leak-check=full \
    --show-leak-kinds=definite --errors-for-leak-kinds=definite --error-exitcode=3 \
    "${venv}/bin/python" "${package}/tests/memory_check.py" --growth-limit 1000000000)
}

# The Node package as the build stages it (its files, and the C library in
# its lib/), copied out of the tree and installed from its lockfile as a
# user installs it, with no install script run; its tests there, the shared
# table of cases among them; the packed package installed into a host's
# fresh folder; its cost beside bare koffi calls; and its memory, by the
# native heap's own count and under valgrind.
node_binding() {
  local package="${work}/node-package"
  local host="${work}/node-host"
  cmake --build build/linux --target ostra_node_package
  cp -r build/linux/bindings/node/package "${package}"
  check_stripped "${package}/lib/libostra_feature_manager_c.so.1"
  (cd "${package}" && npm ci --ignore-scripts --no-audit --no-fund)
  (cd "${package}" && env -u OSTRA_C_LIBRARY OSTRA_SOURCE_DIR="${root}" npm test)

  (cd "${package}" && npm pack --silent --pack-destination "${work}" > /dev/null)
  mkdir "${host}"
  (cd "${host}" && npm init --yes > /dev/null &&
    npm install --ignore-scripts --no-audit --no-fund "${work}"/ostra-features-*.tgz)
  (cd "${host}" && env -u OSTRA_C_LIBRARY node - "${host}" << 'JS'
const fs = require('node:fs');
const path = require('node:path');
const ostra = require('ostra-features');
const host = fs.realpathSync(process.argv[2]);
const library = fs.realpathSync(ostra.findLibrary());
if (!library.startsWith(path.join(host, 'node_modules') + path.sep)) throw new Error(library);
const features = ostra.FeatureManager.openBytes('<Features><Feature name="A" enabled="1"/></Features>');
if (!features.isEnabled('A')) throw new Error('A reads disabled');
features.close();
console.log('ostra-features', ostra.libraryVersion(), 'from', path.relative(host, library));
JS
  )

  # The package the Windows preset stages holds the DLL, and packs it.
  cmake --build build/windows --target ostra_node_package
  (cd build/windows/bindings/node/package && npm pack --dry-run --json 2> /dev/null) |
    grep '"path": "lib/ostra_feature_manager_c.dll"' > /dev/null
  check_stripped build/windows/bindings/node/package/lib/ostra_feature_manager_c.dll

  (cd "${package}" && env -u OSTRA_C_LIBRARY node bench/cost.js --check)
  (cd "${package}" && env -u OSTRA_C_LIBRARY node --expose-gc bench/soak.js)
  (cd "${package}" && env -u OSTRA_C_LIBRARY valgrind -q --suppressions=bench/valgrind.supp \
    --leak-check=full --show-leak-kinds=definite --errors-for-leak-kinds=definite \
    --error-exitcode=3 node --expose-gc bench/soak.js)
}

languages=(python_binding node_binding)

build_c_libraries
for language in "${languages[@]}"; do
  echo "--- ${language}"
  "${language}"
done
