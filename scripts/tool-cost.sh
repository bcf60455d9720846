#!/usr/bin/env bash
# What ostra-features costs beside the library's own load, on a generated
# configuration of 100,000 nested features (1,000 top-level features, each
# with 9 nested ones holding 10 each; every feature has a rule and a
# property; 5 % of the innermost paths repeat). Each command runs side by
# side with a host's InitFeatureManager (the example host program) in the
# same round, and the best of the rounds is kept for each, so the ratios
# are what counts, not the absolute times. Time is the processor time the
# process used (user and system), which other work on a shared machine
# disturbs far less than elapsed time; memory is the peak resident set.
# The rows ending in "-100r" run on a document of the same shape whose
# rules tell a hundred contexts apart (generate-features.sh ... hundred),
# against a host's load of that document, diff against a copy of it with
# one top-level feature renamed.
#
#   scripts/tool-cost.sh [BUILD_DIR] [ROUNDS]     (default build/release, 5)
#   ONLY="check-100r diff-100r" scripts/tool-cost.sh ...   (only those rows)
#
# BUILD_DIR is a build with the tools and examples, best a Release one:
#   cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release && cmake --build build/release
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build/release}"
rounds="${2:-5}"
tool="${build}/tools/ostra-features/ostra-features"
host="${build}/examples/ostra_host_example"
work="$(mktemp -d)"
trap 'rm -rf "${work}"' EXIT

scripts/generate-features.sh 1000 5 > "${work}/features.xml"
scripts/generate-features.sh 1000 5 hundred > "${work}/hundred.xml"
sed -e 's/name="Top5"/name="Top5b"/' "${work}/hundred.xml" > "${work}/hundred-new.xml"
printf 'platforms = win64, mac64\n' > "${work}/two.contexts"
printf 'platforms = win64\n' > "${work}/one.contexts"
# A product's hundred hosts: ten platforms by ten languages.
printf 'platforms = win32, win64, winarm64, win7, win10, mac64, macarm, mac10, mac11, mac12\nlanguages = en_US, de_DE, fr_FR, ja_JP, es_ES, it_IT, pt_BR, zh_CN, ko_KR, ru_RU\n' \
  > "${work}/hundred.contexts"
echo "document: $(grep -c '<Feature ' "${work}/features.xml") features, $(wc -c < "${work}/features.xml") bytes"

# Prints "SECONDS KILOBYTES" of one run.
measure() {
  # time notes a nonzero exit status on a line of its own first.
  /usr/bin/time -f '%U %S %M' -o "${work}/time" "$@" > /dev/null 2>&1 || true
  tail -n 1 "${work}/time" | awk '{ print $1 + $2, $3 }'
}

doc="${work}/features.xml"
rules="${work}/hundred.xml"
ctx="--contexts ${work}/hundred.contexts"
declare -A commands=(
  [eval]="eval ${doc} --platform win64"
  [query]="query ${doc} Top5/Group3/Leaf2 --platform win64"
  [explain]="explain ${doc} Top5/Group3/Leaf2 --platform win64"
  [check]="check ${doc}"
  [check-1]="check ${doc} --contexts ${work}/one.contexts"
  [check-100]="check ${doc} --contexts ${work}/hundred.contexts"
  [matrix-2]="matrix ${doc} --contexts ${work}/two.contexts"
  [diff-2]="diff ${doc} ${doc} --contexts ${work}/two.contexts"
  [check-100r]="check ${rules} ${ctx}"
  [eval-100r]="eval ${rules} --platform win64 --language de_DE"
  [eval-json-100r]="eval ${rules} --platform win64 --language de_DE --format json"
  [query-100r]="query ${rules} Top5/Group3/Leaf2 --platform win64 --language de_DE"
  [explain-100r]="explain ${rules} Top5/Group3/Leaf2 --platform win64 --language de_DE"
  [matrix-100r]="matrix ${rules} ${ctx}"
  [matrix-table-100r]="matrix ${rules} ${ctx} --format table"
  [matrix-compact-100r]="matrix ${rules} ${ctx} --format compact"
  [matrix-csv-100r]="matrix ${rules} ${ctx} --format csv"
  [matrix-json-100r]="matrix ${rules} ${ctx} --format json"
  [matrix-html-100r]="matrix ${rules} ${ctx} --format html"
  [diff-100r]="diff ${rules} ${work}/hundred-new.xml ${ctx}"
  [diff-md-100r]="diff ${rules} ${work}/hundred-new.xml ${ctx} --format markdown"
  [diff-github-100r]="diff ${rules} ${work}/hundred-new.xml ${ctx} --format github"
  [diff-json-100r]="diff ${rules} ${work}/hundred-new.xml ${ctx} --format json"
  [diff-html-100r]="diff ${rules} ${work}/hundred-new.xml ${ctx} --format html"
)
# The document a host loads beside each command.
declare -A loads=()
for name in "${!commands[@]}"; do
  loads[${name}]="${doc}"
  [[ "${name}" == *-100r ]] && loads[${name}]="${rules}"
done
names=(eval query explain check check-1 check-100 matrix-2 diff-2 check-100r eval-100r eval-json-100r
  query-100r explain-100r matrix-100r matrix-table-100r matrix-compact-100r matrix-csv-100r
  matrix-json-100r diff-100r diff-md-100r diff-github-100r diff-json-100r matrix-html-100r
  diff-html-100r)
[[ -n "${ONLY:-}" ]] && read -r -a names <<< "${ONLY}"
printf '%-20s %8s %8s %7s %9s %9s %7s\n' command time library ratio "RSS MB" library ratio
for name in "${names[@]}"; do
  best_tool_time=; best_tool_rss=; best_lib_time=; best_lib_rss=
  for ((round = 0; round < rounds; ++round)); do
    read -r lib_time lib_rss < <(measure "${host}" "${loads[${name}]}")
    # shellcheck disable=SC2086
    read -r tool_time tool_rss < <(measure "${tool}" ${commands[${name}]})
    best_lib_time=$(awk -v a="${best_lib_time:-1e9}" -v b="${lib_time}" 'BEGIN { print (b < a ? b : a) }')
    best_lib_rss=$(awk -v a="${best_lib_rss:-1e12}" -v b="${lib_rss}" 'BEGIN { print (b < a ? b : a) }')
    best_tool_time=$(awk -v a="${best_tool_time:-1e9}" -v b="${tool_time}" 'BEGIN { print (b < a ? b : a) }')
    best_tool_rss=$(awk -v a="${best_tool_rss:-1e12}" -v b="${tool_rss}" 'BEGIN { print (b < a ? b : a) }')
  done
  awk -v n="${name}" -v tt="${best_tool_time}" -v lt="${best_lib_time}" -v tr="${best_tool_rss}" \
    -v lr="${best_lib_rss}" 'BEGIN {
      printf "%-20s %7.2fs %7.2fs %6.2fx %9.0f %9.0f %6.2fx\n", n, tt, lt, tt / lt, tr / 1024, lr / 1024, tr / lr }'
done
