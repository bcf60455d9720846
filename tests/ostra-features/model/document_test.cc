// What the tool keeps of a document's load: the records of the walk, and
// the words for where each element belongs.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "model/document.h"
#include "state/feature_manager_impl.h"
#include "support/manager_fixture.h"

namespace {

using boost::property_tree::ptree;
using ostra_test::ReadTree;

TEST(LoadRecords, KnowsTheEnclosingFeatureOfEachRecord) {
  // 'A/B' at the top level shares a path prefix with A's nested features
  // but is not nested in A; 'A' repeats and is listed once.
  const ptree tree = ReadTree(
      "<Features>"
      "<Feature name='A'><Features>"
      "<Feature name='B'><Features><Feature name='C'/></Features></Feature>"
      "<Feature name='D'/>"
      "</Features></Feature>"
      "<Feature name='A/B'/>"
      "<Feature name='A'/>"
      "</Features>");
  ostra_features::LoadRecords records;
  const ostra::FeatureManagerImpl manager(tree, "", "", "", 0, &records);
  EXPECT_EQ(records.DeclaredPaths(), (std::vector<std::string>{"A", "A/B", "A/B/C", "A/D"}));

  std::vector<std::string> parents;
  for (const ostra::FeatureLoadRecord& record : records.records()) {
    const ostra::FeatureLoadRecord* parent = records.Parent(record);
    parents.push_back(record.path + "<" + (parent != nullptr ? parent->path : "-"));
    EXPECT_EQ(records.Find(record.element), &record);
  }
  EXPECT_EQ(parents,
            (std::vector<std::string>{"A<-", "A/B<A", "A/B/C<A/B", "A/D<A", "A/B<-", "A<-"}));
  EXPECT_EQ(records.RecordsOf("A/B").size(), 2u);
}

TEST(PlacementOf, TellsWhereEachReadElementStands) {
  const std::pair<const char*, const char*> cases[] = {
      {"Features", "a Features element belongs at the top level or directly inside a Feature"},
      {"Feature", "a Feature belongs inside a Features element"},
      {"Configs", "Configs and Properties belong directly inside a Feature"},
      {"Properties", "Configs and Properties belong directly inside a Feature"},
      {"Enable", "Enable and Disable entries belong inside a Configs element"},
      {"Disable", "Enable and Disable entries belong inside a Configs element"},
      {"Property", "a Property belongs inside a Properties element"},
      {"feature", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.first);
    EXPECT_EQ(ostra_features::PlacementOf(c.first), c.second);
  }
}

// Every command names the place of a rejection as an editor numbers the
// lines: a text that ends after its last line break has no line past it,
// and a line end of CR alone ends a line as '\n' does.
TEST(DocumentRejected, NamesThePlaceAsAnEditorNumbersTheLines) {
  const struct {
    const char* name;
    std::string text;
    unsigned long line;
    unsigned long column;
  } cases[] = {
      {"cut short after its last line break", "<Features>\n<Feature name='A'>\n<!-- x -->\n", 3, 0},
      {"cut short within its last line", "<Features>\n<Feature name='A'>", 2, 19},
      {"lines ended by CR alone",
       "<Features>\r<Feature name='A'/>\r<Feature name=A/>\r</Features>\r", 3, 15},
      {"a fault mid-document", "<Features>\n<Feature name=A/>\n</Features>\n", 2, 15},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      ostra_features::Document::FromText(c.text, "f.xml");
      ADD_FAILURE() << "accepted";
    } catch (const ostra_features::DocumentRejected& rejected) {
      EXPECT_EQ(rejected.line, c.line) << rejected.message;
      EXPECT_EQ(rejected.column, c.column) << rejected.message;
      EXPECT_EQ(rejected.text, c.text);
    }
  }
}

}  // namespace
