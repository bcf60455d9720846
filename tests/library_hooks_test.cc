// The hooks the tool uses inside the library: a manager built over a tree
// the caller keeps, the load observer, and ExplainConfigEntry.

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include <boost/property_tree/ptree.hpp>

#include "config/load_observer.h"
#include "state/feature_manager_impl.h"
#include "support/manager_fixture.h"

namespace {

using boost::property_tree::ptree;
using ostra_test::ReadTree;

struct Recorder : ostra::LoadObserver {
  void OnFeature(const ostra::FeatureLoadRecord& record) override { records.push_back(record); }
  void OnUnnamedFeature(const ptree& element, const std::string& pathPrefix) override {
    unnamed.push_back({&element, pathPrefix});
  }
  std::vector<ostra::FeatureLoadRecord> records;
  std::vector<std::pair<const ptree*, std::string>> unnamed;
};

const char kDocument[] = R"(<Features>
  <Feature name="A" enabled="1">
    <Configs><Disable platform="mac-all"/></Configs>
    <Properties><Property name="p" value="1"/></Properties>
    <Features>
      <Feature name="B" enabled="1"/>
      <Feature><Features><Feature name="Hidden" enabled="1"/></Features></Feature>
      <Feature name="" enabled="1"/>
    </Features>
  </Feature>
  <Feature name="A" enabled="0"/>
  <Feature Name="C"/>
</Features>)";

TEST(TreeConstructor, DecidesAsTheStreamConstructorDoes) {
  for (const char* platform : {"win64", "mac64"}) {
    SCOPED_TRACE(platform);
    const ptree tree = ReadTree(kDocument);
    const ostra::FeatureManagerImpl fromTree(tree, platform, "en_US", "pro", 0);
    std::istringstream stream(kDocument);
    const ostra::FeatureManagerImpl fromStream(stream, platform, "en_US", "pro", 0);
    EXPECT_EQ(fromTree.feature_states(), fromStream.feature_states());
    EXPECT_EQ(fromTree.feature_properties(), fromStream.feature_properties());
    EXPECT_FALSE(fromTree.no_configuration());
    EXPECT_EQ(fromTree.always_on_features(), fromStream.always_on_features());
  }
}

TEST(TreeConstructor, RecordsPointIntoTheCallersTree) {
  const ptree tree = ReadTree(kDocument);
  Recorder recorder;
  const ostra::FeatureManagerImpl manager(tree, "mac64", "", "", 0, &recorder);

  ASSERT_EQ(recorder.records.size(), 3u);
  const ptree& features = tree.get_child("Features");
  const ptree& firstA = features.front().second;
  EXPECT_EQ(recorder.records[0].element, &firstA);
  EXPECT_EQ(recorder.records[0].path, "A");
  EXPECT_EQ(recorder.records[0].matchedEntry, &firstA.get_child("Configs").front().second);
  EXPECT_FALSE(recorder.records[0].state);
  EXPECT_EQ(recorder.records[0].enclosing, &tree);
  EXPECT_STREQ(recorder.records[0].consultedKind, "Disable");
  EXPECT_EQ(recorder.records[1].path, "A/B");
  EXPECT_FALSE(recorder.records[1].parentState);
  EXPECT_EQ(recorder.records[1].enclosing, &firstA);
  EXPECT_EQ(recorder.records[2].path, "A");
  EXPECT_FALSE(recorder.records[2].stored);
  ASSERT_NE(recorder.records[2].enabledValue, nullptr);
  EXPECT_EQ(*recorder.records[2].enabledValue, "0");
  EXPECT_STREQ(recorder.records[2].consultedKind, "Enable");
}

TEST(LoadObserver, HearsOfEveryFeatureWithoutAName) {
  const ptree tree = ReadTree(kDocument);
  Recorder recorder;
  const ostra::FeatureManagerImpl manager(tree, "win64", "", "", 0, &recorder);
  // The one without attributes, the one with an empty name, the one that
  // spells the attribute 'Name'; the feature nested in a skipped one is
  // never reached.
  ASSERT_EQ(recorder.unnamed.size(), 3u);
  EXPECT_EQ(recorder.unnamed[0].second, "A/");
  EXPECT_TRUE(recorder.unnamed[0].first->get_child("<xmlattr>", ptree()).empty());
  EXPECT_EQ(recorder.unnamed[1].second, "A/");
  EXPECT_EQ(recorder.unnamed[2].second, "");
  EXPECT_EQ(manager.feature_states().count("A/Hidden"), 0u);
}

TEST(LoadObserver, HearsOfTheElementsItPassesOver) {
  struct Skips : ostra::LoadObserver {
    void OnFeature(const ostra::FeatureLoadRecord&) override {}
    void OnSkipped(const ptree& element, ostra::SkipReason reason) override {
      const bool second = reason == ostra::SkipReason::kSecondContainer;
      heard.push_back(std::string(second ? "second " : "unnamed ") +
                      element.get("<xmlattr>.id", "?"));
    }
    std::vector<std::string> heard;
  };
  const ptree tree = ReadTree(R"(<Features>
  <Feature name="A">
    <Properties><Property value="x" id="p1"/><Property name="" id="p2"/></Properties>
    <Configs id="c1"/><Properties id="s1"><Property id="inside"/></Properties>
    <Configs id="c2"/><Features id="f1"/><Features id="f2"/>
  </Feature>
</Features>
<Features id="top"/>)");
  Skips skips;
  const ostra::FeatureManagerImpl manager(tree, "", "", "", 0, &skips);
  // In visiting order; what lies inside a skipped element is never reached.
  EXPECT_EQ(skips.heard, (std::vector<std::string>{"second top", "second s1", "second c2",
                                                   "second f2", "unnamed p1", "unnamed p2"}));
}

struct EntryCase {
  const char* entry;
  bool matches;
  // attribute:result, with a trailing '~' for a superseded one
  std::vector<std::string> outcomes;
};

std::string Describe(const ostra::ConditionOutcome& outcome) {
  return outcome.attribute + "=" + outcome.value + ":" + (outcome.matches ? "yes" : "no") +
         (outcome.superseded ? "~" : "");
}

TEST(ExplainConfigEntry, ReportsEachConditionAndAgreesWithTheMatcher) {
  const EntryCase cases[] = {
      {R"(<Enable/>)", true, {}},
      {R"(<Enable os="linux" Platform="x"/>)", true, {}},
      {R"(<Enable platform="win-all"/>)", true, {"platform=win-all:yes"}},
      {R"(<Enable platform="mac-all" language="all"/>)",
       false,
       {"platform=mac-all:no", "language=all:yes"}},
      {R"(<Enable licensing="PRO, home" language="de_DE"/>)",
       false,
       {"licensing=PRO, home:yes", "language=de_DE:no"}},
      {R"(<Enable platform="mac-all" platform="win64"/>)",
       true,
       {"platform=mac-all:no~", "platform=win64:yes"}},
      {R"(<Enable platform=""/>)", false, {"platform=:no"}},
  };
  std::istringstream noDocument;
  const ostra::FeatureManagerImpl manager(noDocument, "win64", "en_US", "pro", 0);
  for (const EntryCase& c : cases) {
    SCOPED_TRACE(c.entry);
    const ptree tree = ReadTree(c.entry);
    const ptree& entry = tree.front().second;
    std::vector<std::string> described;
    for (const ostra::ConditionOutcome& outcome : manager.ExplainConfigEntry(entry)) {
      described.push_back(Describe(outcome));
    }
    EXPECT_EQ(described, c.outcomes);
    EXPECT_EQ(manager.ConfigEntryMatches(entry), c.matches);
  }
}

}  // namespace
