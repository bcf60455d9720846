// Positions of a document's elements from the library's scan, counted in
// code points, and the end tags that name another element.

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "cli/commands.h"
#include "model/line_map.h"
#include "support/manager_fixture.h"

namespace {

using boost::property_tree::ptree;
using ostra_test::ReadTree;

TEST(LineMap, FindsTheLineOfEveryElement) {
  const std::string document =
      "<?xml version='1.0'?>\n"
      "<!-- <Fake/>\n"
      "     <Fake/> -->\n"
      "<Features a='x>y'\n"
      "          b=\"<\"><![CDATA[<Fake/>\n"
      "]]>\n"
      "  <Feature name='A'><Configs/>\n"
      "  </Feature>\n"
      "  <?pi <Fake/> ?><Feature/></Features>\n";
  const ptree tree = ReadTree(document);
  const ostra_features::LineMap lines(document, tree);
  const ptree& features = tree.get_child("Features");
  EXPECT_EQ(lines.LineOf(&features), 4u);
  auto child = features.begin();
  while (child->first != "Feature") ++child;
  EXPECT_EQ(lines.LineOf(&child->second), 7u);
  EXPECT_EQ(lines.LineOf(&child->second.get_child("Configs")), 7u);
  ++child;
  while (child->first != "Feature") ++child;
  EXPECT_EQ(lines.LineOf(&child->second), 9u);
}

TEST(LineMap, GivesNoLineAfterTheScanLosesStep) {
  // A tree that the text does not describe: nothing past the disagreement
  // gets a line.
  const ptree tree = ReadTree("<Features><Feature/></Features>");
  const ostra_features::LineMap lines("<Features>\n<Other/>", tree);
  const ptree& features = tree.get_child("Features");
  EXPECT_EQ(lines.LineOf(&features), 1u);
  EXPECT_EQ(lines.LineOf(&features.get_child("Feature")), 0u);
}

TEST(TagScan, NotesEndTagsThatNameAnotherElement) {
  // A misspelled end tag, then a start tag lacking its '/': the end tag
  // after it names the enclosing element, and one mismatch is noted for
  // it, not one for every tag after it.
  const std::string document =
      "<Features>\n"
      "  <Feature name='A'></Featrue>\n"
      "  <Feature name='B'>\n"
      "    <Properties>\n"
      "      <Property name='p' value='1'>\n"
      "    </Properties>\n"
      "  </Feature>\n"
      "</Features>\n";
  const ostra_features::TagScan scan = ostra_features::ScanTags(document);
  ASSERT_EQ(scan.mismatches.size(), 2u);
  const ostra_features::TagMismatch& misspelled = scan.mismatches[0];
  EXPECT_EQ(misspelled.endName, "Featrue");
  EXPECT_EQ(misspelled.openName, "Feature");
  EXPECT_EQ(misspelled.endTag.line, 2u);
  EXPECT_EQ(misspelled.endTag.column, 21u);
  EXPECT_FALSE(misspelled.openLacksSlash);
  const ostra_features::TagMismatch& unclosed = scan.mismatches[1];
  EXPECT_EQ(unclosed.openName, "Property");
  EXPECT_EQ(unclosed.openTag.line, 5u);
  EXPECT_EQ(unclosed.openTag.column, 7u);
  EXPECT_EQ(unclosed.endName, "Properties");
  EXPECT_TRUE(unclosed.openLacksSlash);
}

TEST(PositionCounter, CountsColumnsInCodePoints) {
  // e-acute takes two bytes, the CJK letter three, the emoji four; a byte
  // that is not UTF-8 counts as one.
  const std::string text = "a\xc3\xa9\xe6\x97\xa5\xf0\x9f\x98\x80x\n\xff<";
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
  EXPECT_EQ(ostra_features::PositionCounter(text).At(3).column, 1u);
  const ostra_test::TempFile file(text);
  std::ostringstream report;
  ostra_features::RunCheck({"--no-config", file.path()}, report);
  EXPECT_NE(report.str().find(file.path() + ":1:11: "), std::string::npos) << report.str();
}

}  // namespace
