#!/usr/bin/env bash
# The language bindings, each installed from the tree as a user installs
# it, into a fresh folder, with no package index, then tested there: the
# package's own tests (the shared table of cases among them), its cost
# beside a bare call of the C library, and its memory under valgrind.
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

# The C library the packages ship, from the Linux preset, and the Windows
# DLL, whose wheel is built and read but not run (no Windows Python here).
build_c_libraries() {
  cmake --preset linux > /dev/null
  cmake --build build/linux --target ostra_feature_manager_c
  cmake --preset windows > /dev/null
  cmake --build build/windows --target ostra_feature_manager_c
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
  (cd "${work}" && OSTRA_C_LIBRARY="${root}/build/windows/src/ostra_feature_manager_c.dll" \
    "${venv}/bin/pip" wheel --no-index --disable-pip-version-check --quiet -w "${work}/wheels" "${package}")
  "${python}" - "${work}/wheels" << 'PY'
import glob, os, sys, zipfile
wheels = {os.path.basename(path).rsplit("-", 1)[1]: path for path in glob.glob(sys.argv[1] + "/*.whl")}
for tag, library in [("linux_x86_64.whl", "ostra/libostra_feature_manager_c.so.1"),
                     ("win_amd64.whl", "ostra/ostra_feature_manager_c.dll")]:
    names = zipfile.ZipFile(wheels[tag]).namelist()
    assert library in names and "ostra/py.typed" in names, (tag, names)
print("wheels:", ", ".join(sorted(os.path.basename(path) for path in wheels.values())))
PY

  (cd "${work}" && env -u OSTRA_C_LIBRARY "${venv}/bin/python" "${package}/bench/query_cost.py" \
    --limit 1.5)
  # Growth is read from the C heap's own count, leaks by valgrind.
  (cd "${work}" && env -u OSTRA_C_LIBRARY "${venv}/bin/python" "${package}/tests/memory_check.py")
  (cd "${work}" && env -u OSTRA_C_LIBRARY PYTHONMALLOC=malloc valgrind -q --leak-check=full \
    --show-leak-kinds=definite --errors-for-leak-kinds=definite --error-exitcode=3 \
    "${venv}/bin/python" "${package}/tests/memory_check.py" --growth-limit 1000000000)
}

languages=(python_binding)

build_c_libraries
for language in "${languages[@]}"; do
  echo "--- ${language}"
  "${language}"
done
