// check's report: each finding named for what it is, at its own line, and
// what holds for every host when no contexts are declared; and the rules,
// as --help and the documentation list them.

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "check/diagnostics.h"
#include "cli/commands.h"
#include "support/manager_fixture.h"
#include "temp_folder.h"

namespace {

// check's report on `text`, with the file's name shown as "F".
std::string CheckReport(const std::string& text, std::vector<std::string> options = {}) {
  // The file is a local that stays in scope through the run and the replacement below, both of
  // which use its path.
  const ostra_test::TempFile file(text);
  // The fixed arguments go in front of the caller's, so {"--strict"} becomes --no-config, the
  // path, --strict. The vector was passed by value, so the caller's list keeps its contents.
  options.insert(options.begin(), {"--no-config", file.path()});
  std::ostringstream report;
  // The exit status is dropped here: tests that go through this helper judge the text of the
  // report alone.
  ostra_features::RunCheck(options, report);
  std::string shown = report.str();
  // The search starts again from the front after each replacement and ends when the path no longer
  // occurs. This relies on the path not being part of "F", since the loop would otherwise find its
  // own replacement for ever. The condition assigns the position before the body reads it.
  for (std::size_t at; (at = shown.find(file.path())) != std::string::npos;) {
    shown.replace(at, file.path().size(), "F");
  }
  return shown;
}

TEST(CheckReport, NamesEachFindingForWhatItIsAtItsOwnLine) {
  const struct {
    const char* name;
    std::string text;
    // Most entries begin with the position, which ties the finding to its line. In the case with a
    // rejection between CRs, the stray blank follows two spaces and eighteen characters of the
    // tag, hence column 21.
    std::vector<std::string> present;
    std::vector<std::string> absent;
    // The default lets a case leave its options off; the cases about suppressions that silence
    // nothing, or must not be told as such, pass --strict.
    std::vector<std::string> options = {};
  } cases[] = {
      {"the end of data is on the last line",
       "<Features>\n  <Feature name=\"A\" enabled=\"1\">\n",
       {"F:2: error: the library's reader rejects the document: unexpected end of data",
        "F:2:33: warning: the document ends inside the element <Feature> opened at line 2"},
       {"F:3"}},
      {"a second byte-order mark",
       "\xEF\xBB\xBF\xEF\xBB\xBF<Features/>\n",
       {"F:1:1: warning: the document starts with a second byte-order mark"},
       {"holds no element"}},
      {"line ends of CR alone",
       "<Features>\r  <Feature name=\"A\" enabled=\"yes\"/>\r  <!-- a -- b -->\r</Features>\r",
       {"F:2:3: warning: A: enabled=\"yes\"", "F:3:10: warning: Double hyphen within comment"},
       {"F:1:"}},
      {"a rejection between CRs",
       "<Features>\r  <Feature name=\"A\" enabled=\"1\"/>\r  <Feature name=\"B\"/ >\r"
       "</Features>\r",
       {"F:3:21: error: the library's reader rejects the document: expected >"},
       {"F:1:"}},
      {"a stray end of a tag",
       "<Features>\n  <Feature name=\"A\" enabled=\"1\">\n    <Properties>\n"
       "      <Property name=\"x\" value=\"1\"/>\n      <Property name=\"y\" value=\"2\"/>\n"
       "      />\n    </Properties>\n  </Feature>\n</Features>\n",
       {"F:6:7: warning: A: text inside Properties is ignored"},
       {"F:3:"}},
      {"two runs of text in one element",
       "<Features>\n  />\n  <Feature name=\"A\" enabled=\"1\"/>\n  />\n</Features>\n",
       {"F:2:3: warning: text inside Features is ignored",
        "F:4:3: warning: text inside Features is ignored"},
       {}},
      {"text after a CDATA section",
       "<Features>\n  <Feature name=\"A\" enabled=\"1\">\n    <Properties><![CDATA[x]]>\n"
       "      />\n    </Properties>\n  </Feature>\n</Features>\n",
       {"F:3:17: warning: A: text inside Properties is ignored",
        "F:4:7: warning: A: text inside Properties is ignored"},
       {}},
      {"a suppression and a conflict marker between CRs",
       "<Features>\r  <!-- ostra-features: ignore enabled-not-one -->\r"
       "  <Feature name=\"A\" enabled=\"yes\"/>\r=======\r</Features>\r",
       {"F:4:1: warning: merge-conflict marker '======='"},
       {"enabled-not-one"}},
      {"conflict markers on their own",
       "<Features>\n>>>>>>> theirs\n  <Feature name=\"A\" enabled=\"1\"/>\n|||||||\n</Features>\n",
       {"F:2:1: warning: merge-conflict marker '>>>>>>>'",
        "F:4:1: warning: merge-conflict marker '|||||||'"},
       {"ignored-text"}},
      {"a suppression that names no rule",
       "<Features>\n  <!-- ostra-features: ignore -->\n  <Feature name=\"A\" enabled=\"yes\"/>\n"
       "</Features>\n",
       {"F:2:3: warning: the suppression names no rule to ignore", "F:3:3: warning: A: enabled="},
       {}},
      {"a suppression with its reason",
       "<Features>\n  <!-- ostra-features: ignore enabled-not-one: old hosts read it -->\n"
       "  <Feature name=\"A\" enabled=\"yes\"/>\n</Features>\n",
       {},
       {"unknown-suppression", "enabled-not-one"}},
      {"a reason without its colon",
       "<Features>\n  <!-- ostra-features: ignore enabled-not-one kept for old hosts -->\n"
       "  <Feature name=\"A\" enabled=\"yes\"/>\n</Features>\n",
       {"F:2:3: warning: the suppression names no rule 'kept', 'for', 'old', 'hosts': a reason "
        "follows the rule ids after a colon"},
       {"enabled-not-one"}},
      {"a directive that does not exist",
       "<Features>\n  <!-- ostra-features: ignroe enabled-not-one -->\n"
       "  <Feature name=\"A\" enabled=\"yes\"/>\n</Features>\n",
       {"F:2:3: warning: the suppression comment says 'ignroe', which is no directive (did you "
        "mean 'ignore'?)"},
       {}},
      {"a token of separators alone",
       "<Features>\n  <Feature name=\"A\">\n    <Configs><Enable platform=\";\"/></Configs>\n"
       "  </Feature>\n</Features>\n",
       {"F:3:14: warning: A: platform token ';' holds ';', which separates nothing"},
       {"did you mean"}},
      // One comment a rule, each with its reason, all for the element below.
      {"stacked suppressions",
       "<Features>\n  <!-- ostra-features: ignore enabled-not-one: 4.x hosts read yes -->\n"
       "  <!-- ostra-features: ignore always-on-feature: our hosts patch the list -->\n"
       "  <Feature name=\"Canvas\" enabled=\"yes\"/>\n</Features>\n",
       {},
       {"enabled-not-one", "always-on-feature", "unused-suppression"},
       {"--strict"}},
      {"a suppression that nothing follows",
       "<Features>\n  <Feature name=\"A\" enabled=\"yes\"/>\n</Features>\n"
       "<!-- ostra-features: ignore enabled-not-one -->\n",
       {"F:2:3: warning: A: enabled=\"yes\"",
        "F:4:1: warning: the suppression of 'enabled-not-one' silenced nothing: no line follows "
        "it"},
       {},
       {"--strict"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // One run serves both lists, so what is present and what is absent are judged on the same
    // report.
    const std::string report = CheckReport(c.text, c.options);
    // EXPECT rather than ASSERT lets the remaining lines and cases still be checked after a miss,
    // and the whole report is printed with each failure.
    for (const std::string& line : c.present)
      EXPECT_NE(report.find(line), std::string::npos) << report;
    for (const std::string& line : c.absent)
      EXPECT_EQ(report.find(line), std::string::npos) << report;
  }
}

// The order of the entries matters: a rule is shadowed when an earlier one already covers its
// hosts. With mac-all before mac64 the second can decide nothing, while with win64 before win-all
// the second still reaches further hosts. Likewise mac64 covers a later mac64 with a language, but
// not the other way round.
TEST(CheckWithoutContexts, TellsWhatHoldsForEveryHost) {
  const struct {
    // The entries are pasted unescaped inside one Configs element of one enabled feature, so their
    // attributes must be well formed XML.
    const char* entries;
    bool shadowed;
    // Independent of shadowing: language='all' before win64 sets both flags, while a lone rule for
    // all platforms and licensings sets this one, having no later rule to shadow.
    bool matchesEveryHost;
  } cases[] = {
      {"<Disable platform='mac-all'/><Disable platform='mac64'/>", true, false},
      {"<Disable platform='win64'/><Disable platform='win-all'/>", false, false},
      {"<Disable language='de_DE'/><Disable language='DE_de'/>", true, false},
      {"<Disable language='all'/><Disable platform='win64'/>", true, true},
      {"<Disable platform='mac64'/><Disable platform='mac64' language='de_DE'/>", true, false},
      {"<Disable platform='mac64' language='de_DE'/><Disable platform='mac64'/>", false, false},
      {"<Disable platform='mac-all'/><Disable platform='mac64, win64'/>", false, false},
      // A token of both families matches hosts of each apart.
      {"<Disable platform='win-all'/><Disable platform='macwin'/>", false, false},
      // 'ALL' is no platform wildcard, but it is one for languages.
      {"<Disable platform='ALL'/><Disable platform='win64'/>", false, false},
      {"<Disable platform='all' licensing='ALL'/>", false, true},
      // The later of two attributes of one name decides.
      {"<Disable platform='all' platform='win64'/><Disable platform='mac64'/>", false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.entries);
    const std::string report =
        CheckReport(std::string("<Features><Feature name='A' enabled='1'><Configs>") + c.entries +
                    "</Configs></Feature></Features>\n");
    // Comparing two booleans checks both directions at once: the finding must be there when the
    // flag is true and must be missing when it is false.
    EXPECT_EQ(report.find("[shadowed-rule]") != std::string::npos, c.shadowed) << report;
    EXPECT_EQ(report.find("[matches-every-host]") != std::string::npos, c.matchesEveryHost)
        << report;
  }
}

TEST(CheckNames, TellsEachNameThatIsNotWhatItLooksLike) {
  const struct {
    // Feature and property names go into single-quoted attributes as they stand. A character
    // reference such as &#x200B; is thus decoded by the XML reader, and check sees the character
    // itself, which the expected message spells as an escape.
    const char* feature;
    const char* property;
    const char* told;  // empty for no misleading-name finding
  } cases[] = {
      {"A", "size&#9;", "the property name \"size\\t\" has a blank at an edge"},
      {"A", "&#xA0;unit", "the property name \"\\u00a0unit\" holds a character that does not show"},
      {"A", "co&#x200B;lor",
       "the property name \"co\\u200blor\" holds a character that does not show"},
      {"Zero&#x200B;Width", "size",
       "the name \"Zero\\u200bWidth\" holds a character that does not show"},
      // Shown escaped, since a runner would act on them, but what a host
      // asks for is what an author sees.
      {"::x", "size", ""},
      {"##[x", "size", ""},
      {"A", "::size", ""},
  };
  for (const auto& c : cases) {
    // A row has no title, so the two names together identify it in a failure.
    SCOPED_TRACE(std::string(c.feature) + " " + c.property);
    const std::string report =
        CheckReport(std::string("<Features><Feature name='") + c.feature +
                    "' enabled='1'><Properties><Property name='" + c.property +
                    "' value='1'/></Properties></Feature></Features>\n");
    // An empty expectation forbids the rule id in the whole report, for the feature and the
    // property alike. Otherwise the message itself is sought, which also pins how the name is
    // escaped.
    if (*c.told == '\0') {
      EXPECT_EQ(report.find("[misleading-name]"), std::string::npos) << report;
    } else {
      EXPECT_NE(report.find(c.told), std::string::npos) << report;
    }
  }
}

// Names are given as UTF-8 bytes. The last row guards against folding by a fixed distance: U+00D7
// and U+00F7 lie 32 apart, just as U+00C4 and U+00E4 do, yet the former are signs and not a
// capital with its small letter.
TEST(CheckNames, TellsSiblingsThatDifferOnlyInLetterCaseInAnyScriptNamesHold) {
  const struct {
    // A hex escape in C++ takes in all hex digits that follow it. That is why one name is split
    // into two literals before its letter d: joined, the d would become part of the escape for the
    // byte B3.
    const char* first;
    const char* second;
    bool told;
  } cases[] = {
      {"Ruler", "ruler", true},
      {"\xC3\x84rger", "\xC3\xA4rger", true},  // Ärger, ärger
      {"\xC5\x81\xC3\xB3"
       "d\xC5\xBA",
       "\xC5\x82\xC3\xB3"
       "d\xC5\xBA",
       true},                                                          // Łódź, łódź
      {"\xCE\xA9x", "\xCF\x89x", true},                                // Ωx, ωx
      {"\xD0\x96\xD1\x83\xD0\xBA", "\xD0\xB6\xD1\x83\xD0\xBA", true},  // Жук, жук
      {"\xC3\x84rger", "Arger", false},
      {"\xC3\x97x", "\xC3\xB7x", false},  // × and ÷ are no pair of letters
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.first) + " " + c.second);
    // Each pair is tried twice, first as sibling features and then as sibling properties of one
    // feature, and the same answer is expected of both.
    for (const bool properties : {false, true}) {
      const std::string text =
          properties
              ? std::string("<Features><Feature name='A' enabled='1'><Properties>") +
                    "<Property name='" + c.first + "' value='1'/><Property name='" + c.second +
                    "' value='1'/></Properties></Feature></Features>\n"
              : std::string("<Features><Feature name='") + c.first +
                    "' enabled='1'/><Feature name='" + c.second + "' enabled='1'/></Features>\n";
      const std::string report = CheckReport(text);
      EXPECT_EQ(report.find("[case-only-difference]") != std::string::npos, c.told) << report;
    }
  }
}

// Each row is checked twice, without and with the suppression. The first run proves that the text
// draws the finding at all; without it, a row that never triggered its rule would pass unnoticed.
TEST(CheckSuppressions, SilenceEachRuleOfWhatAuthorsMissAtItsLine) {
  const struct {
    // The id serves both in the suppression comment and, in brackets, as the tag sought in the
    // report, so it must be spelled as check prints it.
    const char* rule;
    const char* text;  // '@' stands where the suppression goes, on a line of its own
  } cases[] = {
      {"always-on-feature", "<Features>\n@\n<Feature name='Canvas' enabled='0'/>\n</Features>\n"},
      {"repeated-property",
       "<Features>\n<Feature name='A' enabled='1'><Properties>\n<Property name='x' value='1'/>\n@\n"
       "<Property name='x' value='2'/>\n</Properties></Feature>\n</Features>\n"},
      {"case-only-difference",
       "<Features>\n<Feature name='A' enabled='1'/>\n@\n<Feature name='a' enabled='1'/>\n"
       "</Features>\n"},
      {"misleading-name", "<Features>\n@\n<Feature name='A\\B' enabled='1'/>\n</Features>\n"},
      {"look-alike-character",
       "<Features>\n@\n<Feature name='Rul\xD0\xB5r' enabled='1'/>\n</Features>\n"},
      {"merge-conflict", "<Features>\n<Feature name='A' enabled='1'/>\n@\n=======\n</Features>\n"},
      {"matches-every-host",
       "<Features>\n<Feature name='A' enabled='1'><Configs>\n@\n<Disable licensing='all'/>\n"
       "</Configs></Feature>\n</Features>\n"},
      {"shadowed-rule",
       "<Features>\n<Feature name='A' enabled='1'><Configs>\n<Disable platform='mac-all'/>\n@\n"
       "<Disable platform='mac64'/>\n</Configs></Feature>\n</Features>\n"},
      {"token-separator",
       "<Features>\n<Feature name='A'><Configs>\n@\n<Enable platform='win64;mac64'/>\n"
       "</Configs></Feature>\n</Features>\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.rule);
    const std::string text = c.text;
    // Each row needs one '@' directly followed by a line break, since the two cuts below count on
    // both characters.
    const std::size_t at = text.find('@');
    // Skipping two characters removes the marker together with its line break. For the first row
    // the marker is at index 11, so the text goes on from index 13 and no blank line is left
    // behind.
    const std::string bare = text.substr(0, at) + text.substr(at + 2);
    // Skipping one character keeps the line break, so the comment has its own line and the element
    // or marker it is meant for comes next. The colon sets the reason apart from the rule id.
    const std::string silenced = text.substr(0, at) + "<!-- ostra-features: ignore " + c.rule +
                                 ": the hosts expect it -->" + text.substr(at + 1);
    const std::string tag = std::string("[") + c.rule + "]";
    const std::string told = CheckReport(bare, {"--strict"});
    EXPECT_NE(told.find(tag), std::string::npos) << told;
    const std::string quiet = CheckReport(silenced, {"--strict"});
    EXPECT_EQ(quiet.find(tag), std::string::npos) << quiet;
    // The bare word catches findings about the suppression itself, be it one that names an unknown
    // rule or, under --strict, one that silenced nothing.
    EXPECT_EQ(quiet.find("suppression"), std::string::npos) << quiet;
  }
}

// A document carries the suppressions of both commands that read it:
// under --strict each reports those of its own rules that silence nothing,
// and takes the other's as known and none of its business.
TEST(CheckSuppressions, LeaveTheOtherCommandsRulesToIt) {
  const std::string text =
      "<Features>\n<!-- ostra-features: ignore same-everywhere: permanent -->\n"
      "<Feature name='A' enabled='1'/>\n<!-- ostra-features: ignore off-everywhere -->\n"
      "<Feature name='B'/>\n</Features>\n";
  const ostra_test::TempFile document(text);
  // This file goes to the refs case through --contexts; the check case runs with no contexts
  // declared.
  const ostra_test::TempFile contexts("platforms = win64\n");
  const ostra_test::TempFolder sources;
  // The source asks for feature A and leaves B unmentioned.
  sources.Write("host.cc", "bool f(M& m) { return m.IsFeatureEnabled(\"A\"); }\n");
  struct Case {
    // The first element names the command and picks the function to call; the rest are its
    // arguments.
    std::vector<std::string> args;
    const char* unused;  // the one suppression the command reports, of its own rule
  };
  const std::vector<Case> cases = {
      {{"check", "--no-config", "--strict", document.path()}, "same-everywhere"},
      {{"refs", "--no-config", "--strict", document.path(), "--source", sources.In(""),
        "--contexts", contexts.path()},
       "off-everywhere"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.front());
    std::ostringstream report;
    // The command's name is cut off, as the Run functions take just what follows it.
    const std::vector<std::string> args(c.args.begin() + 1, c.args.end());
    if (c.args.front() == "check") {
      ostra_features::RunCheck(args, report);
    } else {
      ostra_features::RunRefs(args, report);
    }
    // Both ids occur in the shared document, so each command has to recognise the id that belongs
    // to the other one.
    EXPECT_EQ(report.str().find("unknown-suppression"), std::string::npos) << report.str();
    EXPECT_EQ(report.str().find("the suppression of '" + std::string(c.unused) + "'"),
              std::string::npos)
        << report.str();
  }
}

// The ids of the rows of the rule table in docs/cli.md, in its order.
std::vector<std::string> DocumentedRuleIds() {
  // The build must define this macro as the path of the documentation. If the file can't be
  // opened, the text is empty and no ids are returned, which the comparison with the rule table
  // then shows as a failure.
  std::ifstream in(OSTRA_CLI_DOC);
  // The extra parentheses around the first iterator keep this from being parsed as the declaration
  // of a function.
  const std::string doc((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<std::string> ids;
  // Rows are recognised by this exact spelling, so a row written with other spacing would be
  // missed and show up as a difference in the list.
  const std::string anchor = "| <a id=\"rule-";
  for (std::size_t at = doc.find(anchor); at != std::string::npos; at = doc.find(anchor, at)) {
    // Moving past the anchor puts the position at the start of the id and also makes the next
    // search go forward instead of finding the same row again.
    at += anchor.size();
    // The id runs up to the closing quote: an anchor named rule-merge-conflict yields
    // merge-conflict.
    ids.push_back(doc.substr(at, doc.find('"', at) - at));
  }
  return ids;
}

TEST(CheckRules, AreEachListedByHelpAndDocumentedInTheirOrder) {
  std::vector<std::string> ids;
  for (const ostra_features::RuleInfo& rule : ostra_features::AllRules()) ids.push_back(rule.id);
  // Whole lists are compared, so a missing, extra or repeated row fails, and so does a row out of
  // order.
  EXPECT_EQ(DocumentedRuleIds(), ids);

  std::ostringstream help;
  EXPECT_EQ(ostra_features::RunCheck({"--help"}, help), 0);
  for (const ostra_features::RuleInfo& rule : ostra_features::AllRules()) {
    SCOPED_TRACE(rule.id);
    // The line break and two spaces in front and the line break behind make the id match as an
    // entry's full heading, not as a mention in some text or as the start of a longer id. The
    // severity is pinned too: an error must carry its suffix, and other rules must have none.
    const std::string entry =
        std::string("\n  ") + rule.id +
        (rule.severity == ostra_features::Severity::kError ? " (error)" : "") + "\n      ";
    const std::size_t at = help.str().find(entry);
    // ASSERT ends the test here, since the position is used as an index below and means nothing
    // when the entry wasn't found.
    ASSERT_NE(at, std::string::npos) << help.str();
    // The summary follows, its words as the table holds them.
    const std::string firstWord =
        std::string(rule.summary).substr(0, std::string(rule.summary).find(' '));
    // Comparing the first word alone shows that the summary starts right after the indent,
    // wherever its later lines break. A summary without a space would be compared whole.
    EXPECT_EQ(help.str().compare(at + entry.size(), firstWord.size(), firstWord), 0);
  }
}

}  // namespace
