#!/usr/bin/env bash
# What diff and matrix cost over 100 contexts beside the same command over
# one context, on a generated configuration of 100,000 features
# (scripts/generate-features.sh) and a changed copy of it; and the size of
# the HTML matrix and diff for 1,000 features by 100 contexts, with the time
# chromium takes to open them (tests/browser/open_time.js, when chromium
# and playwright-core are installed). Each pair runs side by side in the
# same round and the best of the rounds is kept, so the ratios are what
# counts. Time is the processor time used (user and system).
#
#   scripts/review-cost.sh [BUILD_DIR] [ROUNDS] [OTHER_TOOL]
#
# BUILD_DIR defaults to build/release (a Release build), ROUNDS to 3.
# OTHER_TOOL, another build of ostra-features (an older one, say), is timed
# in the same rounds for comparison.
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build/release}"
rounds="${2:-3}"
other="${3:-}"
tool="${build}/tools/ostra-features/ostra-features"
work="$(mktemp -d)"
trap 'rm -rf "${work}"' EXIT

scripts/generate-features.sh 1000 5 > "${work}/old.xml"
# The new side: one top-level feature renamed (100 features removed, 100
# added), one property value and one rule changed.
sed -e 's/name="Top5"/name="Top5b"/' -e 's/value="77"/value="78"/' \
  -e '0,/platform="mac-all" language="de_DE"/s//platform="mac-all"/' "${work}/old.xml" > "${work}/new.xml"
printf 'platforms = win64\n' > "${work}/one.contexts"
printf '%s\n' 'platforms = win64, win32, mac64, mac-all, linux, ios, android, web, bsd, sun' \
  'languages = en_US, de_DE, fr_FR, ja_JP, it_IT, es_ES, pt_BR, zh_CN, ko_KR, ru_RU' > "${work}/hundred.contexts"
echo "document: $(grep -c '<Feature ' "${work}/old.xml") features; contexts: 1 and 100"

seconds() {
  /usr/bin/time -f '%U %S' -o "${work}/time" "$@" > /dev/null 2>&1 || true
  tail -n 1 "${work}/time" | awk '{ print $1 + $2 }'
}
min() { awk -v a="${1:-1e9}" -v b="$2" 'BEGIN { print (b < a ? b : a) }'; }

tools=("${tool}")
[[ -n "${other}" ]] && tools+=("${other}")
printf '%-10s %-8s %9s %9s %7s\n' tool command "1 ctx" "100 ctx" ratio
for t in "${tools[@]}"; do
  label=new; [[ "${t}" != "${tool}" ]] && label=other
  for command in diff matrix; do
    inputs=("${work}/old.xml" "${work}/new.xml")
    [[ "${command}" == matrix ]] && inputs=("${work}/old.xml")
    best_one=; best_hundred=
    for ((round = 0; round < rounds; ++round)); do
      best_one=$(min "${best_one}" "$(seconds "${t}" "${command}" "${inputs[@]}" --contexts "${work}/one.contexts")")
      best_hundred=$(min "${best_hundred}" \
        "$(seconds "${t}" "${command}" "${inputs[@]}" --contexts "${work}/hundred.contexts")")
    done
    awk -v t="${label}" -v c="${command}" -v a="${best_one}" -v b="${best_hundred}" \
      'BEGIN { printf "%-10s %-8s %8.2fs %8.2fs %6.2fx\n", t, c, a, b, b / a }'
  done
done

# The HTML pages: 1,000 features by 100 contexts.
scripts/generate-features.sh 10 5 > "${work}/small-old.xml"
sed -e 's/name="Top5"/name="Top5b"/' -e 's/value="77"/value="78"/' "${work}/small-old.xml" > "${work}/small-new.xml"
"${tool}" matrix "${work}/small-old.xml" --contexts "${work}/hundred.contexts" --format html > "${work}/matrix.html"
"${tool}" diff "${work}/small-old.xml" "${work}/small-new.xml" --contexts "${work}/hundred.contexts" \
  --format html > "${work}/diff.html" || true
echo "HTML, $(grep -c '<Feature ' "${work}/small-old.xml") features by 100 contexts:"
if [[ -f tests/browser/node_modules/playwright-core/package.json ]] && command -v chromium > /dev/null; then
  (cd "${work}" && node "${OLDPWD}/tests/browser/open_time.js" 5 matrix.html diff.html)
else
  wc -c "${work}/matrix.html" "${work}/diff.html"
  echo "(chromium or playwright-core missing: scripts/install-deps.sh browser to time the opening)"
fi
