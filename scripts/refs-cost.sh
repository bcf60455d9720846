#!/usr/bin/env bash
# What `ostra-features refs` costs against the plainest search a team would
# run instead: `grep -rF -f paths.txt` over the same tree with the same
# paths. The configuration is generated with 10,000 features (100 top-level
# ones with 99 nested each, by generate-features.sh), the tree with
# 1,000,000 lines in 1,000 files (C++, Python and TypeScript by turns): code,
# comments and string literals, every 20th line a query of a declared
# path, one in a thousand of them mistyped. Both run side by side in each
# round and the best of the rounds is kept for each; time is the processor
# time (user and system) of the process, so the ratio is what counts.
# "refs" reads no contexts; "refs-100" also answers every feature in a
# hundred contexts; "eval" is the part no run can go without, the
# library's read and load of the configuration, for scale.
#
#   scripts/refs-cost.sh [BUILD_DIR] [ROUNDS]     (default build/release, 5)
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build/release}"
rounds="${2:-5}"
tool="${build}/tools/ostra-features/ostra-features"
work="$(mktemp -d)"
trap 'rm -rf "${work}"' EXIT

scripts/generate-features.sh 100 0 > "${work}/features.xml"
printf 'platforms = win32, win64, winarm64, win7, win10, mac64, macarm, mac10, mac11, mac12\nlanguages = en_US, de_DE, fr_FR, ja_JP, es_ES, it_IT, pt_BR, zh_CN, ko_KR, ru_RU\n' \
  > "${work}/hundred.contexts"
/usr/bin/python3 - "${work}" <<'EOF'
import os, sys
work = sys.argv[1]
paths = []
for t in range(100):
    paths.append("Top%d" % t)
    for g in range(9):
        paths.append("Top%d/Group%d" % (t, g))
        paths += ["Top%d/Group%d/Leaf%d" % (t, g, l) for l in range(10)]
with open(os.path.join(work, "paths.txt"), "w") as out:
    out.write("\n".join(paths) + "\n")
kinds = [("cc", "//", 'if (manager.IsFeatureEnabled("%s")) Run();', 'int value_%d = Compute(%d, "label %d");'),
         ("py", "#", 'if manager.is_enabled("%s"): run()', 'value_%d = compute(%d, "label %d")'),
         ("ts", "//", 'if (manager.isEnabled("%s")) run();', 'const value%d = compute(%d, "label %d");')]
line = 0
for f in range(1000):
    ext, comment, query, code = kinds[f % 3]
    folder = os.path.join(work, "tree", "part%d" % (f % 10))
    os.makedirs(folder, exist_ok=True)
    rows = []
    for i in range(1000):
        line += 1
        if line % 20 == 0:
            path = paths[(line // 20 * 7919) % len(paths)]
            if line % 20000 == 0:
                path = "Top%d/Grop%d/Leaf%d" % (line // 20000 % 100, line % 9, line % 10)
            rows.append("    " + query % path)
        elif line % 7 == 0:
            rows.append("    %s a note on step %d of the work, with 'quotes' and \"more\"" % (comment, line))
        else:
            rows.append("    " + code % (line, line, line))
    with open(os.path.join(folder, "file%d.%s" % (f, ext)), "w") as out:
        out.write("\n".join(rows) + "\n")
EOF
echo "configuration: $(grep -c '<Feature ' "${work}/features.xml") features; tree: $(cat "${work}"/tree/*/* | wc -l) lines, $(cat "${work}"/tree/*/* | wc -c) bytes"

# Prints the processor seconds of one run: perf's task clock where perf
# runs (to the microsecond: grep takes a few hundredths of a second), else
# time's user and system seconds. The output goes to a file: GNU grep stops
# at the first match when it writes to /dev/null.
if perf stat -x, -e task-clock true > /dev/null 2>&1; then
  measure() {
    perf stat -x, -e task-clock -o "${work}/time" "$@" > "${work}/output" 2>&1 || true
    awk -F, '/task-clock/ { print $1 / 1000 }' "${work}/time"
  }
else
  measure() {
    /usr/bin/time -f '%U %S' -o "${work}/time" "$@" > "${work}/output" 2>&1 || true
    tail -n 1 "${work}/time" | awk '{ print $1 + $2 }'
  }
fi
least() { awk -v a="${1:-1e9}" -v b="$2" 'BEGIN { print (b < a ? b : a) }'; }

declare -A commands=(
  [eval]="${tool} eval ${work}/features.xml"
  [refs]="${tool} refs ${work}/features.xml --source ${work}/tree --no-config"
  [refs-100]="${tool} refs ${work}/features.xml --source ${work}/tree --no-config --contexts ${work}/hundred.contexts"
)
printf '%-10s %8s %8s %7s\n' command time grep ratio
for name in refs refs-100 eval; do
  best_tool=; best_grep=
  for ((round = 0; round < rounds; ++round)); do
    best_grep=$(least "${best_grep}" "$(measure grep -rF -f "${work}/paths.txt" "${work}/tree")")
    # shellcheck disable=SC2086
    best_tool=$(least "${best_tool}" "$(measure ${commands[${name}]})")
  done
  awk -v n="${name}" -v t="${best_tool}" -v g="${best_grep}" \
    'BEGIN { printf "%-10s %7.3fs %7.3fs %6.2fx\n", n, t, g, t / g }'
done
