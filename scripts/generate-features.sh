#!/usr/bin/env bash
# Writes a generated feature configuration to standard output: TOPS
# top-level features, each with 9 nested ones holding 10 each, so 100 per
# top-level feature; every feature has a Disable rule (platform "mac-all",
# language "de_DE") and a property, every third is off, and REPEAT % of
# the innermost paths repeat an earlier one. With RULES "hundred", the
# rules name ten platforms (win32 win64 winarm64 win7 win10 mac64 macarm
# mac10 mac11 mac12) and ten languages (en_US de_DE fr_FR ja_JP es_ES
# it_IT pt_BR zh_CN ko_KR ru_RU) by turns, so that the hundred contexts
# they make all answer differently.
#
#   scripts/generate-features.sh [TOPS] [REPEAT] [RULES]     (default 1000, 5, one)
set -euo pipefail
awk -v tops="${1:-1000}" -v repeat="${2:-5}" -v rules="${3:-one}" '
BEGIN {
  split("win32 win64 winarm64 win7 win10 mac64 macarm mac10 mac11 mac12", platforms, " ")
  split("en_US de_DE fr_FR ja_JP es_ES it_IT pt_BR zh_CN ko_KR ru_RU", languages, " ")
}
function feature(name, indent, depth,    i, platform, language) {
  count++
  platform = rules == "hundred" ? platforms[count % 10 + 1] : "mac-all"
  language = rules == "hundred" ? languages[int(count / 10) % 10 + 1] : "de_DE"
  printf "%s<Feature name=\"%s\" enabled=\"%s\">\n", indent, name, (count % 3 ? "1" : "0")
  printf "%s  <Configs>\n%s    <Disable platform=\"%s\" language=\"%s\"/>\n%s  </Configs>\n", indent, indent, platform, language, indent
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
