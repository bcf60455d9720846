#!/usr/bin/env bash
# Writes a generated feature configuration to standard output: TOPS
# top-level features, each with 9 nested ones holding 10 each, so 100 per
# top-level feature; every feature has a Disable rule (platform "mac-all",
# language "de_DE") and a property, every third is off, and REPEAT % of
# the innermost paths repeat an earlier one.
#
#   scripts/generate-features.sh [TOPS] [REPEAT]     (default 1000, 5)
set -euo pipefail
awk -v tops="${1:-1000}" -v repeat="${2:-5}" '
function feature(name, indent, depth,    i) {
  count++
  printf "%s<Feature name=\"%s\" enabled=\"%s\">\n", indent, name, (count % 3 ? "1" : "0")
  printf "%s  <Configs>\n%s    <Disable platform=\"mac-all\" language=\"de_DE\"/>\n%s  </Configs>\n", indent, indent, indent
  printf "%s  <Properties><Property name=\"size\" value=\"%d\"/></Properties>\n", indent, count
  if (depth < 2) {
    printf "%s  <Features>\n", indent
    for (i = 0; i < (depth == 0 ? 9 : 10); i++) {
      feature(depth == 0 ? "Group" i : (count % 100 < repeat ? "Leaf0" : "Leaf" i), indent "    ", depth + 1)
    }
    printf "%s  </Features>\n", indent
  }
  printf "%s</Feature>\n", indent
}
BEGIN { print "<Features>"; for (t = 0; t < tops; t++) feature("Top" t, "  ", 0); print "</Features>" }
'
