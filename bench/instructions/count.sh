#!/usr/bin/env bash
# Counts the instructions of loading a generated document from memory with
# InitFeatureManager and DeinitFeatureManager, against those of read_xml
# reading the same bytes into a tree that is then destroyed, under
# valgrind's callgrind. Each figure is a whole process minus a run of the
# same program that only generates the document; instruction counts repeat
# exactly from run to run, unlike times on a shared machine.
#
#   bench/instructions/count.sh [FEATURES...]      (default 10000 100000)
#
# Builds build/bench with the bench preset (Release, the library's hardening
# flags on the library and on this program alike). ANNOTATE=1 also keeps each
# manager run's callgrind file in build/bench/instructions/ and prints the
# functions that take the most instructions.
set -euo pipefail
cd "$(dirname "$0")/../.."
build=build/bench
cmake --preset bench >/dev/null
cmake --build "${build}" --target ostra_load_instructions
program="${build}/bench/ostra_load_instructions"
out="${build}/instructions"
mkdir -p "${out}"

# The total instruction count of one run of the program.
count() {
  local file="${out}/callgrind.$1.$2.out"
  valgrind --tool=callgrind --callgrind-out-file="${file}" "${program}" "$1" "$2" \
    2>"${out}/valgrind.$1.$2.log" >/dev/null
  sed -n 's/^totals: *//p;s/^summary: *//p' "${file}" | head -1
}

[[ $# -gt 0 ]] || set -- 10000 100000
printf '%10s %15s %15s %8s\n' features read_xml manager ratio
for features in "$@"; do
  base=$(count document "${features}")
  reader=$(($(count reader "${features}") - base))
  manager=$(($(count manager "${features}") - base))
  ratio=$(awk -v m="${manager}" -v r="${reader}" 'BEGIN { printf "%.3f", m / r }')
  printf '%10s %15s %15s %8s\n' "${features}" "${reader}" "${manager}" "${ratio}"
  if [[ "${ANNOTATE:-0}" == 1 ]]; then
    callgrind_annotate --inclusive=no "${out}/callgrind.manager.${features}.out" | sed -n '1,40p'
  fi
done
