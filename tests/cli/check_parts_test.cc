// The parts behind `ostra-features check` that read the text itself: the
// strict parser, the entity references the library's reader keeps as
// written, and positions in code points.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "check/encoding.h"
#include "check/entity_uses.h"
#include "check/fixes.h"
#include "check/lint.h"
#include "check/well_formed.h"
#include "cli/commands.h"
#include "cli/input.h"
#include "cli/suggestions.h"
#include "host_answers.h"
#include "model/document.h"
#include "model/line_map.h"
#include "model/shared_loads.h"
#include "state/feature_manager_impl.h"
#include "support/manager_fixture.h"

namespace {

using ostra_features::Finding;

// Renders each finding as "line:column message", in the order given, so that one comparison of
// lists checks the positions, the words, the order and the number of findings together.
std::vector<std::string> Messages(const std::vector<Finding>& findings) {
  std::vector<std::string> messages;
  for (const Finding& finding : findings) {
    messages.push_back(std::to_string(finding.position.line) + ":" +
                       std::to_string(finding.position.column) + " " + finding.message);
  }
  return messages;
}

// A well-formed document of about `bytes` bytes, one feature a line.
std::string LargeDocument(std::size_t bytes) {
  std::string text = "<Features>\n";
  const std::string line = "  <Feature name=\"F\" enabled=\"1\"><Configs/></Feature>\n";
  // The loop below adds whole lines until `bytes` is reached, so the text may run past it by less
  // than one line; the room for two more lines holds that and the closing tag without another
  // allocation.
  text.reserve(bytes + line.size() * 2);
  while (text.size() < bytes) text += line;
  return text + "</Features>\n";
}

TEST(StrictParser, ReadsAWellFormedDocumentOfAnySizeWhole) {
  // Past 10 MB the parser's default limits end the reading with an error.
  std::string text = LargeDocument(12u << 20);
  // 12u << 20 is 12,582,912 bytes, well past the limit named above. An empty list shows both that
  // the reading reached the end and that it found nothing on the way.
  EXPECT_EQ(Messages(ostra_features::WellFormednessFindings(text)), std::vector<std::string>{});
  // And what comes after that point is still checked.
  text.insert(text.size() - 13, "<Feature name=\"Z\"></Feature\n");
  // The insertion point lies 13 bytes before the end: 12 for "</Features>" with its line end, and
  // one for the line end before it. The new element therefore follows the last feature, and its
  // end tag lacks the '>'. A reading that stopped early would report nothing here.
  EXPECT_EQ(ostra_features::WellFormednessFindings(text).size(), 1u);
}

TEST(StrictParser, ReportsEveryErrorOnOneLineAndSaysWhatIsMissing) {
  const struct {
    const char* name;
    std::string text;
    std::vector<std::string> messages;
  } cases[] = {
      {"several errors",
       "<Features>\n <Feature name='A'>\n  <Properties>\n   <Property name='s' value='1'>\n"
       "  </Properties>\n </Feature>\n</Features>\n",
       {"5:16 Opening and ending tag mismatch: Property line 4 and Properties",
        "6:12 Opening and ending tag mismatch: Properties line 3 and Feature",
        "7:12 Opening and ending tag mismatch: Feature line 2 and Features",
        "7:12 the document ends inside the element <Features> opened at line 1"}},
      {"truncated",
       "<Features>\n  <Feature name=\"A\" enabled=\"1\">\n",
       {"2:33 the document ends inside the element <Feature> opened at line 2"}},
      {"empty", "", {"1:1 the document holds no element"}},
      {"only a comment", "<!-- nothing -->\n", {"1:17 the document holds no element"}},
      {"extra content",
       "<Features/>\n<Features/>\n",
       {"2:1 Extra content at the end of the document"}},
      // The parser's message spans two lines here; a diagnostic never does.
      {"latin-1 byte",
       "<Features>\n<Feature name=\"\xdc"
       "ber\"/>\n</Features>\n",
       {"2:16 Input is not proper UTF-8, indicate encoding ! Bytes: 0xDC 0x62 0x65 0x72"}},
      // A declared entity is defined; what the library makes of it is
      // another rule's business.
      {"declared entity",
       "<!DOCTYPE Features [<!ENTITY ver \"5.0\">]>\n<Features><Feature name='&ver;'/>"
       "</Features>\n",
       {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Whole lists are compared, so a finding too many fails a case as surely as one that is
    // absent; the empty list of the declared entity means that no finding may appear.
    EXPECT_EQ(Messages(ostra_features::WellFormednessFindings(c.text)), c.messages);
  }
}

TEST(StrictParser, RecoversPastEachFaultAsItsOwnRecoveryDoes) {
  // An unescaped '<' and '&' in values, "--" in a comment and '&' in a
  // name: each line is reported once, the first with the parser's words,
  // and none of the errors its recovery trips over after a fault.
  const std::string text =
      "<Features>\n  <Feature name=\"A\" enabled=\"1\">\n    <Properties>\n"
      "      <Property name=\"x\" value=\"1 < 2\"/>\n"
      "      <Property name=\"y\" value=\"R & D\"/>\n"
      "    </Properties>\n  </Feature>\n  <!-- old -- new -->\n"
      "  <Feature name=\"B&C\" enabled=\"1\"/>\n</Features>\n";
  const std::vector<Finding> findings = ostra_features::WellFormednessFindings(text);
  // Only the lines are compared for all the findings; the parser's own words and column are
  // checked for the first one alone.
  std::vector<unsigned> lines;
  for (const Finding& finding : findings) lines.push_back(finding.position.line);
  EXPECT_EQ(lines, (std::vector<unsigned>{4, 5, 8, 9}));
  // An assertion rather than an expectation, because front() on an empty vector is undefined and
  // the test must stop before it.
  ASSERT_FALSE(findings.empty());
  // Column 35 is the '<' inside the value: six blanks, then `<Property name="x" value="` up to
  // column 32, then the 1 and a blank.
  EXPECT_EQ(Messages({findings.front()}).front(),
            "4:35 Unescaped '<' not allowed in attributes values");
}

TEST(StrictParser, KnowsTheEntitiesTheDocumentDeclares) {
  const ostra_features::StrictReading reading = ostra_features::ReadStrictly(
      "<!DOCTYPE Features [<!ENTITY ver \"5.0\"> <!ENTITY % p \"x\">]>\n<Features/>\n");
  // The entity p is declared with '%', which makes it a parameter entity, usable only within the
  // DTD. A reference such as &p; in the document would not mean it, so it is not among the names.
  EXPECT_EQ(reading.declaredEntities, (std::set<std::string>{"ver"}));
}

TEST(StrictParser, ExpandsNoEntityASizeCouldBeMultipliedBy) {
  // Ten levels of ten references each would expand to 10^10 characters;
  // the library keeps the reference as written, and the strict parser,
  // without its own bounds on huge input, must not expand it either.
  std::string dtd = "<!DOCTYPE Features [<!ENTITY a0 \"xxxxxxxxxx\">";
  for (int level = 1; level < 10; ++level) {
    // Each level refers ten times to the one before: a1 is ten times '&a0;' and stands for 100
    // characters, a2 for 1,000, and so on up to a9 with 10^10. The declarations themselves stay
    // short, so only expansion could make the reading costly.
    dtd += "<!ENTITY a" + std::to_string(level) + " \"";
    for (int i = 0; i < 10; ++i) dtd += "&a" + std::to_string(level - 1) + ";";
    dtd += "\">";
  }
  const ostra_features::StrictReading reading = ostra_features::ReadStrictly(
      dtd + "]>\n<Features><Feature name='&a9;'>&a9;</Feature></Features>\n");
  // The reference is used both in an attribute and as text, since a parser may treat the two
  // places differently; neither may give a finding. The ten names are a0 to a9.
  EXPECT_EQ(Messages(reading.findings), std::vector<std::string>{});
  EXPECT_EQ(reading.declaredEntities.size(), 10u);
}

TEST(EntityUses, ReportsEachReferenceTheReaderKeepsAsWritten) {
  const std::string text =
      "<!DOCTYPE Features [<!ENTITY ver \"5.0\">]>\n"
      "<Features><Feature name='A &amp; B' enabled='1'>\n"
      "  <Properties><Property name='v' value='&ver;-&#233;-&lt;'/>"
      "<Property name='\xc3\xa9' value='&ver;&nbsp;'/></Properties>\n"
      "</Feature></Features>\n";
  // The second argument holds the names taken as declared, given by hand here instead of from
  // ReadStrictly(). It decides the wording: '&ver;' is called declared, '&nbsp;' declared nowhere.
  // The predefined &amp; and &lt; and the character reference &#233; give no finding, as the
  // reader does resolve those.
  const std::vector<Finding> findings = ostra_features::EntityFindings(text, {"ver"});
  // The second and third columns also depend on counting code points: the name before them is one
  // letter of two bytes, so a count in bytes would give 88 and 93 instead of 87 and 92.
  EXPECT_EQ(Messages(findings),
            (std::vector<std::string>{
                "3:41 the entity reference '&ver;' is declared in the document's DTD, but the "
                "library's reader does not expand it: a host reads the text '&ver;'",
                "3:87 the entity reference '&ver;' is declared in the document's DTD, but the "
                "library's reader does not expand it: a host reads the text '&ver;'",
                "3:92 the entity reference '&nbsp;' is declared nowhere, so other XML tools "
                "refuse the document, and the library's reader keeps it as written: a host "
                "reads the text '&nbsp;'"}));
}

TEST(PositionCounter, CountsColumnsInCodePoints) {
  // e-acute takes two bytes, the CJK letter three, the emoji four; a byte
  // that is not UTF-8 counts as one.
  const std::string text = "a\xc3\xa9\xe6\x97\xa5\xf0\x9f\x98\x80x\n\xff<";
  // One counter answers all the cases, at rising offsets, so the test says nothing about asking
  // for an earlier offset after a later one.
  ostra_features::PositionCounter counter(text);
  const struct {
    std::size_t offset;
    unsigned line, column;
  } cases[] = {{0, 1, 1}, {1, 1, 2}, {3, 1, 3}, {6, 1, 4}, {10, 1, 5}, {12, 2, 1}, {13, 2, 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.offset);
    const ostra_features::Position position = counter.At(c.offset);
    EXPECT_EQ(position.line, c.line);
    EXPECT_EQ(position.column, c.column);
  }
}

TEST(PositionCounter, GivesAByteOrderMarkNoColumn) {
  // Editors show no mark, so the first '<' is at column 1 and the finding
  // on the misspelt element at the column an editor gives it.
  const std::string text = "\xEF\xBB\xBF<Features><feature name='A' enabled='1'/></Features>\n";
  // The mark takes bytes 0 to 2, so offset 3 is the first '<'.
  EXPECT_EQ(ostra_features::PositionCounter(text).At(3).column, 1u);
  const ostra_test::TempFile file(text);
  std::ostringstream report;
  ostra_features::RunCheck({"--no-config", file.path()}, report);
  // `<Features>` fills columns 1 to 10, which puts the misspelt element at 11. Had the mark been
  // counted as a character, the report would say 12.
  EXPECT_NE(report.str().find(file.path() + ":1:11: "), std::string::npos) << report.str();
}

// check's report on `text`, with the file's name shown as "F".
std::string CheckReport(const std::string& text, std::vector<std::string> options = {}) {
  const ostra_test::TempFile file(text);
  // The file goes in ahead of the caller's options, which therefore follow the path on the command
  // line. RunCheck()'s exit code is dropped, as the callers look at the report alone.
  options.insert(options.begin(), {"--no-config", file.path()});
  std::ostringstream report;
  ostra_features::RunCheck(options, report);
  std::string shown = report.str();
  // Searches from the start again after each replacement and ends when the path no longer occurs,
  // which it must, since "F" cannot contain the longer path. The name of the temporary file
  // differs from run to run, so expected lines could not be written out without this.
  for (std::size_t at; (at = shown.find(file.path())) != std::string::npos;) {
    shown.replace(at, file.path().size(), "F");
  }
  return shown;
}

TEST(CheckReport, NamesEachFindingForWhatItIsAtItsOwnLine) {
  const struct {
    const char* name;
    std::string text;
    // Parts of the report that must occur, in whatever order; a part may stop in the middle of a
    // line.
    std::vector<std::string> present;
    std::vector<std::string> absent;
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
      {"a suppression and a conflict marker between CRs",
       "<Features>\r  <!-- ostra-features: ignore enabled-not-one -->\r"
       "  <Feature name=\"A\" enabled=\"yes\"/>\r=======\r</Features>\r",
       {"F:4:1: warning: merge-conflict marker '======='"},
       {"enabled-not-one"}},
      {"conflict markers on their own",
       "<Features>\n>>>>>>> theirs\n  <Feature name=\"A\" enabled=\"1\"/>\n|||||||\n</Features>\n",
       {"F:2:1: warning: merge-conflict marker '>>>>>>>'",
        "F:4:1: warning: merge-conflict marker '|||||||'"},
       {}},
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
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The whole report is made once for each case and shown with any failure, as a part that is
    // not found says little by itself.
    const std::string report = CheckReport(c.text);
    for (const std::string& line : c.present)
      EXPECT_NE(report.find(line), std::string::npos) << report;
    for (const std::string& line : c.absent)
      EXPECT_EQ(report.find(line), std::string::npos) << report;
  }
}

// Without a list of contexts, check can only report what is true whoever the host is. An entry is
// shadowed when an earlier one already matches every host it could match, so the order counts:
// mac64 after mac-all is shadowed, while win-all after win64 still has other Windows hosts to
// decide for.
TEST(CheckWithoutContexts, TellsWhatHoldsForEveryHost) {
  const struct {
    const char* entries;
    // Whether some entry is expected to be reported as shadowed. A partial overlap is not enough:
    // after mac-all, the list 'mac64, win64' still matches win64 hosts.
    bool shadowed;
    // Whether some entry is expected to be reported as matching every host. That takes a wildcard,
    // or no condition, in each of its attributes; platform='all' with licensing='ALL' does,
    // platform='ALL' does not.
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
    // The entries become the Configs of a single enabled feature, so both rules have nothing but
    // these entries to judge by.
    const std::string report =
        CheckReport(std::string("<Features><Feature name='A' enabled='1'><Configs>") + c.entries +
                    "</Configs></Feature></Features>\n");
    // The rule's id in brackets is looked for instead of its message, so rewording a message
    // leaves this test alone.
    EXPECT_EQ(report.find("[shadowed-rule]") != std::string::npos, c.shadowed) << report;
    EXPECT_EQ(report.find("[matches-every-host]") != std::string::npos, c.matchesEveryHost)
        << report;
  }
}

// Every mistake --fix repairs, planted once each, with CRLF line endings,
// a byte-order mark and a comment that must survive; and the document the
// author meant.
const char kPlanted[] =
    "\xEF\xBB\xBF<!-- keep me -->\r\n"
    "<Features>\r\n"
    "  <Feature name=\"Pen\" enabled=\"1\">\r\n"
    "    <Configs><Disable platfrom=\"mac-all\"/></Configs>\r\n"
    "    <Propertys><Property name=\"size\" valu=\"3\"/></Propertys>\r\n"
    "  </Feature>\r\n"
    "  <Feature name=\"Brush\" enabled=\"true\">\r\n"
    "    <Properties>\r\n"
    "      <Property name=\"tip\" value=\"round\">\r\n"
    "    </Properties>\r\n"
    "  </Feature>\r\n"
    "  <Feature name=\"Ink\" enabled=\" 1\"><Configs><disable licensing=\"pro\"/></Configs>"
    "</Feature>\r\n"
    "  <feature name=\"Ruler\" enabled=\"yes\"/>\r\n"
    "</Features>\r\n";
// Compared with the repaired file byte by byte, so it must match kPlanted in everything but the
// mistakes, line ends and mark included. A mistake added to kPlanted needs its repair here.
const char kIntended[] =
    "\xEF\xBB\xBF<!-- keep me -->\r\n"
    "<Features>\r\n"
    "  <Feature name=\"Pen\" enabled=\"1\">\r\n"
    "    <Configs><Disable platform=\"mac-all\"/></Configs>\r\n"
    "    <Properties><Property name=\"size\" value=\"3\"/></Properties>\r\n"
    "  </Feature>\r\n"
    "  <Feature name=\"Brush\" enabled=\"1\">\r\n"
    "    <Properties>\r\n"
    "      <Property name=\"tip\" value=\"round\"/>\r\n"
    "    </Properties>\r\n"
    "  </Feature>\r\n"
    "  <Feature name=\"Ink\" enabled=\"1\"><Configs><Disable licensing=\"pro\"/></Configs>"
    "</Feature>\r\n"
    "  <Feature name=\"Ruler\" enabled=\"1\"/>\r\n"
    "</Features>\r\n";

// Opened in binary mode so that CRLF and a byte-order mark come back unchanged. A file that cannot
// be opened gives an empty string, not an error, and a symbolic link gives the contents of the
// file it names.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// What a host with `context` gets from the document at `path`.
std::vector<std::string> Answers(const std::string& path,
                                 const ostra_features::HostContext& context) {
  // Loads the document from disk again on each call, so the answers come from what the file holds
  // now and not from anything check kept.
  return ostra_test::HostAnswers(*ostra_features::Document::Load(path), context);
}

TEST(CheckFix, RepairsEveryFixableMistakeAndKeepsEveryOtherByte) {
  const ostra_test::TempFile planted(kPlanted);
  // The intended text is written to a file as well, so that both documents are loaded in the same
  // way before their answers are compared.
  const ostra_test::TempFile intended(kIntended);
  std::ostringstream report;
  // The planted document is rejected (the unclosed Property); once that is
  // fixed it loads and the rest is found and fixed, so nothing is left.
  EXPECT_EQ(
      ostra_features::RunCheck({"--fix", "--unsafe-fixes", "--no-config", planted.path()}, report),
      0);
  // Equal bytes already settle that nothing else was touched; the answers below show in addition
  // that the result loads and decides alike for hosts on which its entries differ: mac64 meets
  // Pen's Disable entry, and pro meets Ink's.
  EXPECT_EQ(ReadFile(planted.path()), kIntended) << report.str();
  EXPECT_NE(report.str().find("no warnings"), std::string::npos) << report.str();
  for (const char* platform : {"win64", "mac64"}) {
    for (const char* licensing : {"pro", "home"}) {
      SCOPED_TRACE(std::string(platform) + " " + licensing);
      const ostra_features::HostContext context{platform, "en_US", licensing, 0};
      EXPECT_EQ(Answers(planted.path(), context), Answers(intended.path(), context));
    }
  }
}

TEST(CheckFix, MakesOnlyFixesThatKeepEveryAnswerUnlessAskedForMore) {
  // Neither misspelt attribute counts as a condition, so the Enable entry matches every host and B
  // is on. Once the first is renamed to platform, the entry matches win64 hosts alone and B goes
  // off for the others, which is why the report calls that rename unsafe.
  const std::string misspelled =
      "<Features><Feature name='B' enabled='0'><Configs>"
      "<Enable platfrom='win64' platforn='mac64'/></Configs></Feature></Features>\n";
  const struct {
    const char* name;
    std::string text;
    bool unsafe;                      // --unsafe-fixes
    // Where a repair is only proposed, this repeats the input exactly.
    std::string fixed;                // the file afterwards
    // A part that starts with a line end and two blanks pins the explanation to a line of its own
    // below the repair it belongs to. Two findings of the last case share column 50, where the
    // Enable element begins, since attributes are reported at their element.
    std::vector<std::string> report;  // lines of the report, in part
  } cases[] = {
      {"a rename that changes no answer",
       "<Features><Feature name='A' Enabled='0'/></Features>\n",
       false,
       "<Features><Feature name='A' enabled='0'/></Features>\n",
       {":1:11: fixed: A: attribute 'Enabled'"}},
      {"a rename that turns a feature on, not asked",
       "<Features><Feature name='A' Enabled='1'/></Features>\n",
       false,
       "<Features><Feature name='A' Enabled='1'/></Features>\n",
       {":1:11: unsafe fix not made (--unsafe-fixes makes it): A: attribute 'Enabled'",
        "\n  it changes A: off → on for every host\n"}},
      {"a rename that turns a feature on, asked",
       "<Features><Feature name='A' Enabled='1'/></Features>\n",
       true,
       "<Features><Feature name='A' enabled='1'/></Features>\n",
       {":1:11: fixed (unsafe): A: attribute 'Enabled'",
        "\n  it changes A: off → on for every host\n"}},
      {"a yes made 1, not asked",
       "<Features><Feature name='A' enabled='yes'/></Features>\n",
       false,
       "<Features><Feature name='A' enabled='yes'/></Features>\n",
       {"unsafe fix not made", "\n  it changes A: off → on for every host\n"}},
      {"a yes made 1 under an Enable entry",
       "<Features><Feature name='A' enabled='yes'><Configs><Enable platform='win64'/>"
       "</Configs></Feature></Features>\n",
       false,
       "<Features><Feature name='A' enabled='yes'><Configs><Enable platform='win64'/>"
       "</Configs></Feature></Features>\n",
       {"\n  it changes A: off → on in 1 of "}},
      // Each rename alone is a repair; both would give the entry two
      // platform attributes, which XML forbids and the library reads as
      // the last one alone.
      {"two renames to one name",
       misspelled,
       true,
       "<Features><Feature name='B' enabled='0'><Configs>"
       "<Enable platform='win64' platforn='mac64'/></Configs></Feature></Features>\n",
       {":1:50: fixed (unsafe): B: attribute 'platfrom'", "\n  it changes B: on → off in ",
        ":1:50: fix not made: B: attribute 'platforn'",
        "\n  the fixed text would not be well-formed XML: Attribute platform redefined\n"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const ostra_test::TempFile file(c.text);
    std::ostringstream report;
    std::vector<std::string> args{"--fix", "--no-config", file.path()};
    // Added in front of the other arguments, which leaves the file's path last.
    if (c.unsafe) args.insert(args.begin(), "--unsafe-fixes");
    ostra_features::RunCheck(args, report);
    EXPECT_EQ(ReadFile(file.path()), c.fixed) << report.str();
    for (const std::string& line : c.report) {
      EXPECT_NE(report.str().find(line), std::string::npos) << line << "\n" << report.str();
    }
  }
}

// Two strings are of one kind for a list when every condition text in the document answers alike
// for both. KindsOfHost() has to offer at least one host of each kind. The test takes sample
// strings, works out their answers and looks for an offered host with the same ones, one list at a
// time and not for combinations of lists.
TEST(KindsOfHost, StandsForEveryStringAConditionCanTellApart) {
  const std::unique_ptr<ostra_features::Document> document = ostra_features::Document::FromText(
      "<Features><Feature name='A' enabled='0'><Configs>"
      "<Enable platform='win-all' language='de_DE'/><Enable platform='macWIN'/><Enable "
      "platform='mac-all'/>"
      "<Enable platform='win64' language='EN_us' licensing='pro'/>"
      "<Enable platform='all' licensing='other'/></Configs></Feature></Features>",
      "kinds.xml");
  const ostra_features::ConditionTexts texts = ostra_features::ConditionTextsOf(*document);
  // The second argument limits how many hosts may be returned. It is generous here, and the end of
  // the test asks with 3, which is too few for these conditions and must give an empty list
  // instead of a partial one.
  const std::vector<ostra_features::HostContext> kinds = ostra_features::KindsOfHost(texts, 4096);
  ASSERT_FALSE(kinds.empty());
  // Turns a string into its key: one bool for each condition text of the list, telling whether the
  // text matches it. The manager is built from an empty tree because only its host strings matter,
  // and the value is passed as platform, language and licensing at once, so that whichever list
  // `kind` names is compared with it.
  const auto answers = [&](ostra::ConditionList kind, const std::string& value) {
    const boost::property_tree::ptree none;
    const ostra::FeatureManagerImpl matcher(none, value, value, value, 0);
    std::vector<bool> key;
    for (const std::string& text : texts.Of(kind)) key.push_back(matcher.ListMatches(kind, text));
    return key;
  };
  const ostra::ConditionList lists[] = {ostra::ConditionList::kPlatform,
                                        ostra::ConditionList::kLanguage,
                                        ostra::ConditionList::kLicensing};
  // The samples mix exact names, other letter cases, names that hold both "mac" and "win",
  // wildcards used as host strings, the empty string and names the document does not mention. Each
  // is tried as all three kinds of string, so a language also serves as an unknown platform.
  for (const char* value :
       {"",      "win64",   "WIN64",   "Win64", "macwin", "MACwin", "macWIN", "winmac",
        "linux", "mac-all", "win-all", "win32", "mac64",  "de_DE",  "DE_de",  "en_us",
        "pro",   "PRO",     "home",    "other", "ALL",    "all"}) {
    for (const ostra::ConditionList kind : lists) {
      SCOPED_TRACE(std::string(value) + " as list " + std::to_string(static_cast<int>(kind)));
      const std::vector<bool> wanted = answers(kind, value);
      // The host found need not hold the same string, only one with an equal key. For instance,
      // any offered language that no listed text matches can stand for 'linux' in the language
      // list.
      EXPECT_TRUE(std::any_of(kinds.begin(), kinds.end(), [&](const auto& host) {
        const std::string& held = kind == ostra::ConditionList::kPlatform   ? host.platform
                                  : kind == ostra::ConditionList::kLanguage ? host.language
                                                                            : host.licensing;
        return answers(kind, held) == wanted;
      }));
    }
  }
  // More than the limit: none.
  EXPECT_TRUE(ostra_features::KindsOfHost(texts, 3).empty());
}

TEST(CheckFix, DryRunShowsADiffAndChangesNothing) {
  const ostra_test::TempFile planted(kPlanted);
  std::ostringstream report;
  ostra_features::RunCheck({"--fix", "--dry-run", "--unsafe-fixes", "--no-config", planted.path()},
                           report);
  // The diff must come from repairs made in memory, with the file left as it was.
  EXPECT_EQ(ReadFile(planted.path()), kPlanted);
  // The two repairs of the Ruler line, its element name and its enabled value, show up as one
  // changed line, and the diff keeps the document's CRLF on both sides.
  EXPECT_NE(report.str().find("-  <feature name=\"Ruler\" enabled=\"yes\"/>\r\n"
                              "+  <Feature name=\"Ruler\" enabled=\"1\"/>\r\n"),
            std::string::npos)
      << report.str();
}

TEST(CheckFix, RenamesOnlyToTheOneNearestName) {
  EXPECT_TRUE(ostra_features::NearestIsUnique("platfrom", {"platform", "language", "licensing"}));
  // "ac" and "ad" are each one letter away from "ab", so neither is the nearest.
  EXPECT_FALSE(ostra_features::NearestIsUnique("ab", {"ac", "ad"}));
  // A shortened word is refused even though "language" begins with it.
  EXPECT_FALSE(ostra_features::NearestIsUnique("lang", {"platform", "language", "licensing"}));
}

TEST(CheckFix, LeavesWhatIsNoSureRepair) {
  const struct {
    const char* name;
    std::string text;
  } cases[] = {
      // A name given twice, a new name that is taken already, a value that
      // reads as no yes.
      {"twice", "<Features><Feature name='A' Name='B' Name='C'/></Features>"},
      {"taken", "<Features><Feature name='A' Name='B'/></Features>"},
      {"no yes", "<Features><Feature name='A' enabled='maybe'/></Features>"},
      // A document that loads, with an end tag too many: the '/' the
      // pairing of end tags asks for would make the library reject it.
      {"end tag too many",
       "<Features>\n"
       "  <Feature name=\"A\" enabled=\"1\"></Feature></Features>\n"
       "  <Feature name=\"P\" enabled=\"1\"><Properties><Property name=\"s\" value=\"1\">"
       "</Properties></Feature>\n"
       "</Features>\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const ostra_test::TempFile file(c.text);
    std::ostringstream report;
    // Runs without --unsafe-fixes, and without --dry-run, so a repair judged to keep every answer
    // would really be written and change the file compared below.
    ostra_features::RunCheck({"--fix", "--no-config", file.path()}, report);
    EXPECT_EQ(ReadFile(file.path()), c.text);
    // "fixed:" is how the report marks a repair that was made; a repair that is merely proposed
    // reads "unsafe fix not made" and does not contain it.
    EXPECT_EQ(report.str().find("fixed:"), std::string::npos) << report.str();
  }
}

TEST(CheckFix, GivesEveryRepairWhereItIsInTheFileAsItWas) {
  // The added '/' comes first (the document loads only then) and moves
  // what follows it on its line one byte on; the renames made in the next
  // round are still reported at their columns in the file.
  const std::string text =
      "<Features><Feature name='A' enabled='1'><Properties><Property name='s' value='1'>"
      "</Properties></Feature><feature name='B' enabled='yes'/></Features>\n";
  // find() counts from 0 and columns from 1, hence the 1 added. Here the element starts at byte
  // 104, so column 105 is expected, and as the text is plain ASCII, bytes and columns agree.
  const std::string column = std::to_string(text.find("<feature") + 1);
  const ostra_test::TempFile file(text);
  std::ostringstream report;
  ostra_features::RunCheck({"--fix", "--dry-run", "--unsafe-fixes", "--no-config", file.path()},
                           report);
  EXPECT_NE(report.str().find(file.path() + ":1:" + column + ": would fix (unsafe): B: "),
            std::string::npos)
      << "column " << column << "\n"
      << report.str();
  // The added '/' moves the element to column 106 in the repaired text, which is where a report
  // that forgot to map positions back to the file would put it.
  EXPECT_EQ(report.str().find(file.path() + ":1:" + std::to_string(text.find("<feature") + 2)),
            std::string::npos)
      << report.str();
}

TEST(CheckEncoding, NamesTheWideEncodingADocumentIsIn) {
  const struct {
    // Built with an explicit length because the bytes include NULs, at which a std::string made
    // from the bare literal would stop.
    std::string start;
    const char* encoding;
  } cases[] = {
      {std::string("\xFF\xFE<\0F\0", 6), "UTF-16"},
      {std::string("\xFE\xFF\0<\0F", 6), "UTF-16"},
      {std::string("<\0F\0", 4), "UTF-16"},
      {std::string("\xFF\xFE\0\0<\0\0\0", 8), "UTF-32"},
      {std::string("\0\0\xFE\xFF\0\0\0<", 8), "UTF-32"},
      {std::string("<\0\0\0F\0\0\0", 8), "UTF-32"},
  };
  for (const auto& c : cases) {
    // Several cases share an encoding's name, so the index of the case is added to tell them apart
    // in a failure.
    SCOPED_TRACE(c.encoding + std::string(" ") + std::to_string(&c - cases));
    const std::vector<Finding> findings = ostra_features::EncodingFindings(c.start);
    ASSERT_EQ(findings.size(), 1u);
    // The UTF-32 mark FF FE 00 00 begins with the UTF-16 mark FF FE, so the longer one has to be
    // recognised first. The comma closes the name in the message, so that a longer name cannot
    // pass for it.
    EXPECT_NE(findings[0].message.find(std::string("is in ") + c.encoding + ","), std::string::npos)
        << findings[0].message;
  }
}

// A folder of its own under the system's temporary directory, removed
// with all it holds when the object goes.
class TempFolder {
 public:
  TempFolder() {
    // mkdtemp() overwrites the six X's in place with characters that make the name unique, and so
    // needs a writable buffer; it creates the folder in the same step.
    std::string pattern = (std::filesystem::temp_directory_path() / "ostra-fix-XXXXXX").string();
    if (::mkdtemp(&pattern[0]) != nullptr) path_ = pattern;
  }
  // The overload with an error_code reports a failed removal there instead of throwing, which a
  // destructor must not do. Symbolic links inside are removed as links, without touching what they
  // name.
  ~TempFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  // A copy would remove the folder while the other object still uses it.
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  // Only joins the names and creates nothing, so it also serves for files that are yet to be made.
  // An empty name gives the folder itself, which the tests use to list its entries.
  std::string In(const std::string& name) const { return (path_ / name).string(); }

 private:
  std::filesystem::path path_;
};

// Replaces whatever the file held. The stream is a temporary that closes at the end of the
// statement, so the text can be read back as soon as the function returns.
void WriteFile(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

// A repair that changes no answer, which --fix makes without being asked
// for more.
const char kFixable[] = "<Features><Feature name='A' Enabled='0'/></Features>\n";
// The feature is off before and after: enabled='0' says so, and so does an attribute name the
// library does not know. That is why this rename needs no --unsafe-fixes.
const char kFixableFixed[] = "<Features><Feature name='A' enabled='0'/></Features>\n";

TEST(CheckFix, NeverWritesThroughALinkPlantedInTheFolder) {
  const TempFolder folder;
  const std::string config = folder.In("features.xml");
  const std::string victim = folder.In("victim");
  WriteFile(config, kFixable);
  WriteFile(victim, "keep");
  // Every name a fixed-name temporary file could have had.
  for (const char* suffix : {".ostra-fix.tmp", ".tmp", "~"}) {
    // All the links lead to `victim`. Opening one of them for writing would follow it and
    // overwrite that file, which the check below on its contents would show.
    std::filesystem::create_symlink(victim, config + suffix);
  }
  std::ostringstream report;
  ostra_features::RunCheck({"--fix", "--no-config", config}, report);
  EXPECT_EQ(ReadFile(victim), "keep");
  // The planted links must not keep the repair from being made either.
  EXPECT_EQ(ReadFile(config), kFixableFixed) << report.str();
  // Nothing is left behind but the links planted.
  std::size_t entries = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder.In(""))) {
    (void)entry;
    ++entries;
  }
  // The two files and the three links; a temporary file left over would make six.
  EXPECT_EQ(entries, 5u);
}

TEST(CheckFix, FixesTheFileALinkNamesAndKeepsTheLink) {
  const TempFolder folder;
  std::filesystem::create_directory(folder.In("real"));
  const std::string real = folder.In("real/features.xml");
  const std::string link = folder.In("features.xml");
  // Stands for the top of a repository. A link is followed only to a file inside the repository it
  // lies in, so without this folder the repair could be refused.
  std::filesystem::create_directory(folder.In(".git"));
  WriteFile(real, kFixable);
  std::filesystem::permissions(real, std::filesystem::perms(0640));
  // A relative target is resolved from the folder that holds the link, not from the current
  // directory.
  std::filesystem::create_symlink("real/features.xml", link);
  std::ostringstream report;
  ostra_features::RunCheck({"--fix", "--fix-follow-links", "--no-config", link}, report);
  // Renaming a new file over the link's own path would have turned the link into a plain file and
  // left `real` as it was.
  EXPECT_TRUE(std::filesystem::is_symlink(link));
  EXPECT_EQ(ReadFile(real), kFixableFixed) << report.str();
  // The mode set above must survive, although the repaired text arrives in a new file.
  EXPECT_EQ(std::filesystem::status(real).permissions(), std::filesystem::perms(0640));
}

TEST(CheckFix, RefusesAFileWithOtherHardLinks) {
  const TempFolder folder;
  const std::string config = folder.In("features.xml");
  const std::string other = folder.In("other.xml");
  WriteFile(config, kFixable);
  // Both names now stand for one file. A repair puts a new file in place by renaming, which would
  // leave `other` with the old text and part the two, so check has to refuse.
  std::filesystem::create_hard_link(config, other);
  std::ostringstream report;
  // The refusal goes to standard error and not into the report, hence the capture.
  testing::internal::CaptureStderr();
  EXPECT_EQ(ostra_features::RunCheck({"--fix", "--no-config", config}, report), 2);
  const std::string errors = testing::internal::GetCapturedStderr();
  EXPECT_NE(errors.find("hard links"), std::string::npos) << errors;
  EXPECT_EQ(ReadFile(config), kFixable);
  // A count of 2 shows that the names still share one file; equal contents alone would not.
  EXPECT_EQ(std::filesystem::hard_link_count(config), 2u);
}

// Runs check --fix with `options` before `config`; its exit code, and what
// it wrote on standard error.
std::pair<int, std::string> RunFix(const std::vector<std::string>& options,
                                   const std::string& config) {
  // The options come after the fixed arguments and the path goes last. The report is thrown away,
  // as the callers judge by the exit code, standard error and the file itself.
  std::vector<std::string> args{"--fix", "--no-config"};
  args.insert(args.end(), options.begin(), options.end());
  args.push_back(config);
  std::ostringstream report;
  testing::internal::CaptureStderr();
  // The code is stored first, because the captured text is complete only once RunCheck() has
  // returned; fetching it also ends the capture, so that the next call can start one.
  const int code = ostra_features::RunCheck(args, report);
  return {code, testing::internal::GetCapturedStderr()};
}

TEST(CheckFix, RefusesASymbolicLinkUnlessAskedAndThenOnlyInsideItsRepository) {
  const struct {
    const char* name;
    // Serves twice: as the text of the link, resolved from the link's folder repo, and appended to
    // "repo/" to reach the same file from the test. "repo/../outside/victim.xml" is therefore the
    // file in `outside`.
    const char* target;  // from the repository's top
    bool follow;
    bool fixed;
  } cases[] = {
      {"outside, by default", "../outside/victim.xml", false, false},
      {"outside, asked", "../outside/victim.xml", true, false},
      {"inside, by default", "real/features.xml", false, false},
      {"inside, asked", "real/features.xml", true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const TempFolder folder;
    // Listed with parents before their children, since create_directory() makes one level at a
    // time.
    for (const char* made : {"repo", "repo/.git", "repo/real", "outside"}) {
      std::filesystem::create_directory(folder.In(made));
    }
    const std::string target = folder.In(std::string("repo/") + c.target);
    WriteFile(target, kFixable);
    const std::string link = folder.In("repo/features.xml");
    std::filesystem::create_symlink(c.target, link);
    const auto run = RunFix(
        c.follow ? std::vector<std::string>{"--fix-follow-links"} : std::vector<std::string>{},
        link);
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(ReadFile(target), c.fixed ? kFixableFixed : kFixable) << run.second;
    EXPECT_EQ(run.first, c.fixed ? 0 : 2);
    // The message about a symbolic link must appear in exactly the cases that are refused, so that
    // a refusal for some other reason does not pass.
    EXPECT_EQ(run.second.find("symbolic link") != std::string::npos, !c.fixed) << run.second;
  }
}

TEST(CheckFix, LeavesAFileItsOwnerMadeReadOnly) {
  const TempFolder folder;
  const std::string config = folder.In("features.xml");
  WriteFile(config, kFixable);
  // Renaming a new file over this one needs write permission for the folder only, so the system
  // would not stop the repair; check has to look at the mode itself.
  std::filesystem::permissions(config, std::filesystem::perms(0444));
  // The mode bits decide, whoever runs the tool: root may write anything.
  const auto run = RunFix({}, config);
  EXPECT_EQ(run.first, 2);
  EXPECT_NE(run.second.find("is read-only (mode 0444)"), std::string::npos) << run.second;
  EXPECT_EQ(ReadFile(config), kFixable);
}

TEST(CheckFix, KeepsTheOwnerGroupAndModeOfTheFileItFixes) {
  const TempFolder folder;
  const std::string config = folder.In("features.xml");
  WriteFile(config, kFixable);
  // An unusual mode on purpose: a temporary file made by mkstemp() has 0600, and a new file under
  // the common umask of 022 has 0644, so 0604 can only be there because it was carried over.
  ASSERT_EQ(::chmod(config.c_str(), 0604), 0);
  // Only root can give a file to another user; anyone else keeps their own.
  const bool root = ::geteuid() == 0;
  if (root) {
    // Ids that differ from root's own; a new file made by root would otherwise belong to root, and
    // the comparison below would prove nothing.
    ASSERT_EQ(::chown(config.c_str(), 4321, 8765), 0);
  }
  // Taken after the mode and the owner are set, as these are the values the repaired file has to
  // show again.
  struct stat before {};
  ASSERT_EQ(::stat(config.c_str(), &before), 0);
  const auto run = RunFix({}, config);
  EXPECT_EQ(run.first, 0) << run.second;
  EXPECT_EQ(ReadFile(config), kFixableFixed);
  struct stat after {};
  ASSERT_EQ(::stat(config.c_str(), &after), 0);
  EXPECT_NE(after.st_ino, before.st_ino);  // a new file, renamed over the old
  EXPECT_EQ(after.st_uid, before.st_uid);
  EXPECT_EQ(after.st_gid, before.st_gid);
  // The mask drops the bits for the type of file and keeps the permissions with the set-id and
  // sticky bits.
  EXPECT_EQ(after.st_mode & 07777, 0604u);
}

TEST(FixableFile, WritesNothingOnceTheFileChangedAfterItWasRead) {
  const struct {
    const char* name;
    // A plain function pointer, which the lambdas of the table convert to because they capture
    // nothing. It changes the file at `path`, and may use `spare` as a second name in the same
    // folder.
    void (*change)(const std::string& path, const std::string& spare);
  } cases[] = {
      {"appended to", [](const std::string& path,
                         const std::string&) { std::ofstream(path, std::ios::app) << "<!-- -->"; }},
      {"edited, size and time kept",
       [](const std::string& path, const std::string&) {
         // Records the times before the edit, to put them back after it.
         struct stat before {};
         ::stat(path.c_str(), &before);
         // "<features>" is written over the ten bytes of "<Features>". Opening for both reading
         // and writing does not cut the file short, so its size stays the same.
         std::fstream(path, std::ios::in | std::ios::out | std::ios::binary) << "<features>";
         // With size, access time and modification time all as before, comparing those would miss
         // the edit; the contents and the inode's change time still differ.
         const struct timespec times[2] = {before.st_atim, before.st_mtim};
         ::utimensat(AT_FDCWD, path.c_str(), times, 0);
       }},
      {"replaced by another file",
       [](const std::string& path, const std::string& spare) {
         // The renamed file takes over the name with another inode, so a comparison of the inode
         // can tell it from the one that was read.
         WriteFile(spare, "<Features/>\n");
         std::filesystem::rename(spare, path);
       }},
      {"replaced by a link",
       [](const std::string& path, const std::string& spare) {
         // The path now leads to a different file, which a careless write would either overwrite
         // through the link or leave behind while replacing the link.
         WriteFile(spare, "#!/bin/sh\n");
         std::filesystem::remove(path);
         std::filesystem::create_symlink(spare, path);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const TempFolder folder;
    const std::string config = folder.In("features.xml");
    const std::string spare = folder.In("spare");
    WriteFile(config, kFixable);
    // Open() reads the file and remembers what it found; Replace() must compare the file on disk
    // with that before it writes. The false refuses symbolic links, which does not matter yet, as
    // the path is a plain file until `change` runs.
    ostra_features::FixableFile file = ostra_features::FixableFile::Open(config, false);
    EXPECT_EQ(file.text(), kFixable);
    c.change(config, spare);
    // Read after the change, so the final comparison asks that the other party's version stays,
    // not that the original comes back.
    const std::string changed = ReadFile(config);
    try {
      file.Replace(kFixableFixed);
      ADD_FAILURE() << "replaced";
    } catch (const ostra_features::InputError& error) {
      EXPECT_NE(error.reason.find("while it was checked"), std::string::npos) << error.reason;
    }
    EXPECT_EQ(ReadFile(config), changed);
    std::size_t entries = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder.In(""))) {
      EXPECT_EQ(entry.path().filename().string().find(".fix-"), std::string::npos);
      ++entries;
    }
    // One entry is `config`; the other is `spare`, which remains only in the case that makes it
    // the target of a link.
    EXPECT_LE(entries, 2u);
  }
}

TEST(FixableFile, WritesTheFileALinkNamedWhenItWasRead) {
  const TempFolder folder;
  std::filesystem::create_directory(folder.In(".git"));
  const std::string real = folder.In("real.xml");
  const std::string script = folder.In("script.sh");
  const std::string link = folder.In("features.xml");
  WriteFile(real, kFixable);
  WriteFile(script, "#!/bin/sh\n");
  std::filesystem::permissions(script, std::filesystem::perms(0755));
  std::filesystem::create_symlink("real.xml", link);
  // The true allows a link, and the file it names at this moment is the one Replace() will write.
  ostra_features::FixableFile file = ostra_features::FixableFile::Open(link, true);
  // Re-pointed while the document is checked.
  std::filesystem::remove(link);
  // The link now names the script, so resolving it a second time would lead Replace() to the wrong
  // file. Unlike a change to the file itself, this is no reason to refuse: `real` is still as it
  // was read.
  std::filesystem::create_symlink("script.sh", link);
  file.Replace(kFixableFixed);
  EXPECT_EQ(ReadFile(real), kFixableFixed);
  EXPECT_EQ(ReadFile(script), "#!/bin/sh\n");
  // Neither the repair nor its rename may touch the link, which keeps the target it was given
  // last.
  EXPECT_EQ(std::filesystem::read_symlink(link), "script.sh");
}

}  // namespace
