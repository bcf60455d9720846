// The second reading by the strict parser: every error on its own line,
// recovery as its own, the entities the document declares.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "check/well_formed.h"
#include "findings.h"

namespace {

using ostra_features::Finding;

using ostra_test::Messages;

// A well-formed document of about `bytes` bytes, one feature a line.
std::string LargeDocument(std::size_t bytes) {
  std::string text = "<Features>\n";
  const std::string line = "  <Feature name=\"F\" enabled=\"1\"><Configs/></Feature>\n";
  text.reserve(bytes + line.size() * 2);
  while (text.size() < bytes) text += line;
  return text + "</Features>\n";
}

TEST(StrictParser, ReadsAWellFormedDocumentOfAnySizeWhole) {
  // Past 10 MB the parser's default limits end the reading with an error.
  std::string text = LargeDocument(12u << 20);
  EXPECT_EQ(Messages(ostra_features::WellFormednessFindings(text)), std::vector<std::string>{});
  // And what comes after that point is still checked.
  text.insert(text.size() - 13, "<Feature name=\"Z\"></Feature\n");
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
      // A mark that is not the document's first bytes is text, but no
      // reader says so.
      {"a byte-order mark after blank lines",
       "\n\n\xEF\xBB\xBF<Features/>\n",
       {"3:1 a byte-order mark (U+FEFF) past the start of the document, which is text before "
        "the root element to every XML reader: remove it"}},
      {"a byte-order mark after the declaration",
       "<?xml version=\"1.0\"?>\n\xEF\xBB\xBF<Features/>\n",
       {"2:1 a byte-order mark (U+FEFF) past the start of the document, which is text before "
        "the root element to every XML reader: remove it"}},
      // The element opens at its '<', lines above the end of its tag.
      {"truncated after a tag over two lines",
       "<Features>\n  <Feature name=\"A\"\n     enabled=\"1\">\n",
       {"3:18 the document ends inside the element <Feature> opened at line 2"}},
      // Converted from the encoding it names, the text is still searched.
      {"truncated after a tag over two lines in ISO-8859-1",
       "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<Features>\n  <Feature name=\"\xe4\"\n"
       "     enabled=\"1\">\n",
       {"4:18 the document ends inside the element <Feature> opened at line 3"}},
      // What the parser finds past the last line break is at the end, on the
      // last line an editor shows.
      {"truncated inside a value",
       "<Features>\n  <Feature name=\"A\" enabled=\"1\n\n",
       {"3:1 AttValue: ' expected",
        "3:1 the document ends inside the element <Feature> opened at line 2"}},
      {"truncated inside a comment",
       "<Features>\n  <!-- x\n\n",
       {"3:1 Comment not terminated",
        "3:1 the document ends inside the element <Features> opened at line 1"}},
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
  std::vector<unsigned> lines;
  for (const Finding& finding : findings) lines.push_back(finding.position.line);
  EXPECT_EQ(lines, (std::vector<unsigned>{4, 5, 8, 9}));
  ASSERT_FALSE(findings.empty());
  EXPECT_EQ(Messages({findings.front()}).front(),
            "4:35 Unescaped '<' not allowed in attributes values");
}

TEST(StrictParser, KnowsTheEntitiesTheDocumentDeclares) {
  const ostra_features::StrictReading reading = ostra_features::ReadStrictly(
      "<!DOCTYPE Features [<!ENTITY ver \"5.0\"> <!ENTITY % p \"x\">]>\n<Features/>\n");
  EXPECT_EQ(reading.declaredEntities, (std::set<std::string>{"ver"}));
}

TEST(StrictParser, ExpandsNoEntityASizeCouldBeMultipliedBy) {
  // Ten levels of ten references each would expand to 10^10 characters;
  // the library keeps the reference as written, and the strict parser,
  // without its own bounds on huge input, must not expand it either.
  std::string dtd = "<!DOCTYPE Features [<!ENTITY a0 \"xxxxxxxxxx\">";
  for (int level = 1; level < 10; ++level) {
    dtd += "<!ENTITY a" + std::to_string(level) + " \"";
    for (int i = 0; i < 10; ++i) dtd += "&a" + std::to_string(level - 1) + ";";
    dtd += "\">";
  }
  const ostra_features::StrictReading reading = ostra_features::ReadStrictly(
      dtd + "]>\n<Features><Feature name='&a9;'>&a9;</Feature></Features>\n");
  EXPECT_EQ(Messages(reading.findings), std::vector<std::string>{});
  EXPECT_EQ(reading.declaredEntities.size(), 10u);
}

}  // namespace
