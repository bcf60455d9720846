#include "refs/literal_scanner.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

using ostra_features::LanguageOfFile;
using ostra_features::ScanResult;
using ostra_features::ScanSource;
using ostra_features::ScanSourceByteByByte;
using ostra_features::ScanTables;
using ostra_features::SourceLanguage;

// Paths 0 "Tools" and 1 "Tools/Ruler"; the generated names of 1.
ScanTables Tables() {
  ScanTables tables;
  tables.queryFunctions = {"IsFeatureEnabled", "is_enabled", "isEnabled"};
  tables.paths = {{"Tools", 0}, {"Tools/Ruler", 1}};
  tables.cppNames = {{"Tools::kRuler", 1}};
  tables.flatNames = {{"TOOLS_RULER", 1}};
  tables.Prepare();
  return tables;
}

struct Expected {
  std::vector<std::size_t> mentioned;
  std::vector<std::string> unknown;  // "LINE:COLUMN TEXT"
};

using Scan = ScanResult (*)(const std::string&, SourceLanguage, const ScanTables&);

Expected Scanned(const std::string& text, SourceLanguage language, Scan scan = ScanSource) {
  const ScanTables tables = Tables();
  const ScanResult result = scan(text, language, tables);
  Expected seen{result.mentioned, {}};
  for (const auto& unknown : result.unknown) {
    seen.unknown.push_back(std::to_string(unknown.position.line) + ":" +
                           std::to_string(unknown.position.column) + " " + unknown.path);
  }
  return seen;
}

TEST(LiteralScanner, FindsLiteralsAndNamesAndNothingInCommentsOrOtherStrings) {
  struct Case {
    const char* text;
    SourceLanguage language;
    std::vector<std::size_t> mentioned;
    std::vector<std::string> unknown;
  };
  const std::vector<Case> cases = {
      {"m.IsFeatureEnabled(\"Tools\");", SourceLanguage::kC, {0}, {}},
      {"m.IsFeatureEnabled( \"Tols\" );", SourceLanguage::kC, {}, {"1:21 Tols"}},
      // The column counts code points, as check's do.
      {"f(\"\xC3\xA9\"); m.IsFeatureEnabled(\"X\")", SourceLanguage::kC, {}, {"1:28 X"}},
      {"x;\n  IsFeatureEnabled(\"A\\\"B\", 1)", SourceLanguage::kC, {}, {"2:20 A\"B"}},
      // Only a whole argument of a query function is a path asked for.
      {"IsFeatureEnabled(\"Tools/\" + name)", SourceLanguage::kC, {}, {}},
      {"IsFeatureEnabled(std::string(\"X\"))", SourceLanguage::kC, {}, {}},
      {"Other(\"X\"); IsFeatureEnabled(v[\"Y\"])", SourceLanguage::kC, {}, {}},
      // Comments, characters, raw strings, digit separators.
      {"// IsFeatureEnabled(\"X\")\n/* \"Tools\" */ int n = 1'000; char q = '\"';",
       SourceLanguage::kC,
       {},
       {}},
      {"R\"(IsFeatureEnabled(\"X\"))\"; IsFeatureEnabled(\"Y\")",
       SourceLanguage::kC,
       {},
       {"1:46 Y"}},
      // A literal that is not closed ends at its line.
      {"\"open\nIsFeatureEnabled(\"Y\")", SourceLanguage::kC, {}, {"2:18 Y"}},
      // Generated names: the longest end of a chain that names a path.
      {"IsFeatureEnabled(feature_paths::Tools::kRuler); kRuler; Other::kRuler",
       SourceLanguage::kC,
       {1},
       {}},
      {"IsFeatureEnabled(OSTRA_TOOLS_RULER); f(TOOLS_RULER)", SourceLanguage::kC, {1}, {}},
      // C#: verbatim and interpolated strings.
      {"var v = @\"IsFeatureEnabled(\"\"X\"\")\"; IsFeatureEnabled($\"{a}\"); "
       "IsFeatureEnabled(\"Y\")",
       SourceLanguage::kCSharp,
       {},
       {"1:80 Y"}},
      // Python: comments, docstrings, prefixes, f-strings.
      {"# is_enabled(\"X\")\n\"\"\"is_enabled(\"Y\")\"\"\"\nm.is_enabled(f\"{a}\")\n"
       "m.is_enabled(r'Tools/Ruler')\nm.is_enabled('Z')",
       SourceLanguage::kPython,
       {1},
       {"5:14 Z"}},
      // Script: templates without substitutions are strings; regular
      // expressions with quotes end at their line.
      {"const r = /[\"'`]/;\nm.isEnabled(`Tools`); m.isEnabled(`A${b}`); m.isEnabled('Q')",
       SourceLanguage::kScript,
       {0},
       {"2:57 Q"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const Expected seen = Scanned(c.text, c.language);
    EXPECT_EQ(seen.mentioned, c.mentioned);
    EXPECT_EQ(seen.unknown, c.unknown);
  }
}

const SourceLanguage kLanguages[] = {SourceLanguage::kC, SourceLanguage::kCSharp,
                                     SourceLanguage::kScript, SourceLanguage::kPython};

void ExpectSameAsByteByByte(const std::string& text) {
  for (const SourceLanguage language : kLanguages) {
    SCOPED_TRACE(static_cast<int>(language));
    const Expected plain = Scanned(text, language, ScanSourceByteByByte);
    const Expected skipping = Scanned(text, language);
    EXPECT_EQ(skipping.mentioned, plain.mentioned);
    EXPECT_EQ(skipping.unknown, plain.unknown);
  }
}

// The scan passes over runs of bytes that start nothing; where a run ends
// next to a word, a quote or an escape it must read what the byte-by-byte
// scan reads.
TEST(LiteralScanner, PassingOverRunsReadsAsTheByteByByteScan) {
  const std::vector<std::string> cases = {
      // Names inside longer words are no names; at a word's start they are.
      "xkRuler; my_TOOLS_RULER; \xC3\xA9TOOLS_RULER; _kRuler; 9TOOLS_RULER; TOOLS_RULER",
      "Tools::kRuler;x::kRuler;a$TOOLS_RULER;$TOOLS_RULER",
      // Quotes at a word's end: prefixes, suffixes and digit separators.
      "abc\"Tools\"; value_\"Tools\" u8\"Tools\"suffix; IsFeatureEnabled(L\"X\")",
      "n = 1'000'0; m = abc1'2'; IsFeatureEnabled(\"Y\"); x1'\"'",
      "uR\"(IsFeatureEnabled(\"X\"))\"; IsFeatureEnabled(\"Q\")",
      // An escaped quote with a long run of plain bytes on either side.
      "IsFeatureEnabled(\"a \\\" long run of plain words here \\\" b\")",
      "is_enabled('it\\'s a long run of words passed over'), isEnabled(\"Z\")",
      // Verbatim, interpolated, prefixed and template strings after words.
      "x@\"a\"\"b\"; $@\"{y}\"; IsFeatureEnabled(@\"W\")",
      "rb'x' fr\"{y}\" is_enabled(rb'V') is_enabled(R'Tools')",
      "tag`Tools` isEnabled(tag`U`) isEnabled(`A${`b`}`)",
      // A comment's start at a run's end; a byte the terminator shares.
      "a/b /c//IsFeatureEnabled(\"X\")\nIsFeatureEnabled(\"Y\") #is_enabled('Z')",
      std::string("a\0b IsFeatureEnabled(\"N\")\0", 26),
      // Texts that end inside a run, a word or a literal.
      "plain words only",
      "ends in a wordTOOLS_RULER",
      "IsFeatureEnabled(\"open",
  };
  for (const std::string& text : cases) {
    SCOPED_TRACE(text);
    ExpectSameAsByteByByte(text);
  }
  // And texts of random pieces, each piece something one scan or the
  // other treats apart.
  const char* const kPieces[] = {"IsFeatureEnabled",
                                 "is_enabled",
                                 "isEnabled",
                                 "(",
                                 ")",
                                 ",",
                                 "[",
                                 "]",
                                 "{",
                                 "}",
                                 "\"",
                                 "'",
                                 "`",
                                 "\\",
                                 "/",
                                 "*",
                                 "//",
                                 "/*",
                                 "*/",
                                 "#",
                                 "\n",
                                 " ",
                                 "\t",
                                 "x",
                                 "ab_c",
                                 "9",
                                 "1'0",
                                 "k",
                                 "kRuler",
                                 "Tools",
                                 "Tools/Ruler",
                                 "TOOLS_RULER",
                                 "OSTRA_TOOLS_RULER",
                                 "::",
                                 "Tools::",
                                 "R",
                                 "u8",
                                 "@",
                                 "$",
                                 "${",
                                 "rb",
                                 "f",
                                 "\"\"\"",
                                 "'''",
                                 "\xC3\xA9",
                                 "Tols"};
  std::mt19937 random(20240607);
  std::uniform_int_distribution<std::size_t> piece(0, sizeof kPieces / sizeof kPieces[0] - 1);
  for (int round = 0; round < 400; ++round) {
    std::string text;
    for (int i = 0; i < 40; ++i) text += kPieces[piece(random)];
    SCOPED_TRACE(text);
    ExpectSameAsByteByByte(text);
  }
}

TEST(LiteralScanner, TellsLanguagesByExtension) {
  const std::vector<std::pair<std::string, SourceLanguage>> cases = {
      {"a/host.cc", SourceLanguage::kC},      {"host.H", SourceLanguage::kC},
      {"Host.cs", SourceLanguage::kCSharp},   {"web/app.tsx", SourceLanguage::kScript},
      {"app.mjs", SourceLanguage::kScript},   {"tool.py", SourceLanguage::kPython},
      {"notes.txt", SourceLanguage::kNone},   {"Makefile", SourceLanguage::kNone},
      {"dir.cc/file", SourceLanguage::kNone},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.first);
    EXPECT_EQ(LanguageOfFile(c.first), c.second);
  }
}

}  // namespace
