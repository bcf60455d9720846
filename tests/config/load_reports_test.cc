// The hooks the tool uses inside the library: a manager built over a tree
// the caller keeps, the load observer, and EvaluateConfigEntry's outcomes.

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

// Builds managers over small XML trees with an observer attached and checks what the observer was
// told against what the manager then answers. The callbacks run while the constructor loads the
// tree, so a test constructs the manager first and reads the observer's vectors afterwards.
// Recorder keeps records and element addresses, which a test can compare with nodes of its own
// tree; that tree has to stay alive while they are used. Other observers flatten each report into
// a short string, so one vector comparison covers content, number and order. The last test asks a
// manager directly about single entries.
struct Recorder : ostra::LoadObserver {
  void OnFeature(const ostra::FeatureLoadRecord& record) override { records.push_back(record); }
  void OnUnnamedFeature(const ptree& element, const std::string& pathPrefix) override {
    unnamed.push_back({&element, pathPrefix});
  }
  std::vector<ostra::FeatureLoadRecord> records;
  std::vector<std::pair<const ptree*, std::string>> unnamed;
};

// The walk reaches three named features here (A, A/B and a repeated A) and three without a usable
// name, at two depths. The counts and prefixes expected below depend on exactly this mix.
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
  // The Disable entry for mac-all fails on win64 and matches on mac64, so the constructors are
  // compared on both outcomes.
  for (const char* platform : {"win64", "mac64"}) {
    SCOPED_TRACE(platform);
    const ptree tree = ReadTree(kDocument);
    const ostra::FeatureManagerImpl fromTree(tree, platform, "en_US", "pro", 0);
    std::istringstream stream(kDocument);
    const ostra::FeatureManagerImpl fromStream(stream, platform, "en_US", "pro", 0);
    EXPECT_EQ(fromTree.feature_states(), fromStream.feature_states());
    EXPECT_EQ(fromTree.feature_properties(), fromStream.feature_properties());
    // Two managers that had loaded nothing would also agree on their maps, so this shows that the
    // tree was really used.
    EXPECT_FALSE(fromTree.no_configuration());
    EXPECT_EQ(fromTree.always_on_features(), fromStream.always_on_features());
  }
}

// Compares addresses, not contents: a record has to lead back to the caller's own nodes, not to
// copies of them.
TEST(TreeConstructor, RecordsPointIntoTheCallersTree) {
  const ptree tree = ReadTree(kDocument);
  Recorder recorder;
  const ostra::FeatureManagerImpl manager(tree, "mac64", "", "", 0, &recorder);

  // A, A/B and the second A, in visiting order. ASSERT stops the test on another count, because
  // the lines below index the vector.
  ASSERT_EQ(recorder.records.size(), 3u);
  const ptree& features = tree.get_child("Features");
  // front() is the first Feature only because Features has no attributes; property_tree would
  // store those in an xmlattr child ahead of it. The same goes for Configs below.
  const ptree& firstA = features.front().second;
  EXPECT_EQ(recorder.records[0].element, &firstA);
  EXPECT_EQ(recorder.records[0].path, "A");
  EXPECT_EQ(recorder.records[0].matchedEntry, &firstA.get_child("Configs").front().second);
  EXPECT_FALSE(recorder.records[0].state);
  // A top-level feature is enclosed by the whole tree, not by the Features element. For A/B below
  // it is the Feature element A, not the list between them.
  EXPECT_EQ(recorder.records[0].enclosing, &tree);
  // The kind follows the enabled attribute: Disable entries are consulted for enabled="1", Enable
  // entries for enabled="0". The third record shows that it is set even for a feature without
  // Configs.
  EXPECT_STREQ(recorder.records[0].consultedKind, "Disable");
  EXPECT_EQ(recorder.records[1].path, "A/B");
  EXPECT_FALSE(recorder.records[1].parentState);
  EXPECT_EQ(recorder.records[1].enclosing, &firstA);
  EXPECT_EQ(recorder.records[2].path, "A");
  // The first element already holds the path A, so the repeat is reported but not stored.
  EXPECT_FALSE(recorder.records[2].stored);
  ASSERT_NE(recorder.records[2].enabledValue, nullptr);
  EXPECT_EQ(*recorder.records[2].enabledValue, "0");
  EXPECT_STREQ(recorder.records[2].consultedKind, "Enable");
}

// The walk goes depth first, so the two nameless children of A come before the top-level one. The
// prefix tells them apart: "A/", slash included, inside A and empty at the top.
TEST(LoadObserver, HearsOfEveryFeatureWithoutAName) {
  const ptree tree = ReadTree(kDocument);
  Recorder recorder;
  const ostra::FeatureManagerImpl manager(tree, "win64", "", "", 0, &recorder);
  // The one without attributes, the one with an empty name, the one that
  // spells the attribute 'Name'; the feature nested in a skipped one is
  // never reached.
  ASSERT_EQ(recorder.unnamed.size(), 3u);
  EXPECT_EQ(recorder.unnamed[0].second, "A/");
  // An element without attributes has no xmlattr child at all, and get_child without a default
  // would throw.
  EXPECT_TRUE(recorder.unnamed[0].first->get_child("<xmlattr>", ptree()).empty());
  EXPECT_EQ(recorder.unnamed[1].second, "A/");
  EXPECT_EQ(recorder.unnamed[2].second, "");
  EXPECT_EQ(manager.feature_states().count("A/Hidden"), 0u);
}

// Hears what the walk passes over, each as "reason name" with the id
// attribute of the element concerned.
struct Skips : ostra::LoadObserver {
  void OnFeature(const ostra::FeatureLoadRecord&) override {}
  void OnSkipped(const ostra::SkippedElement& skipped) override {
    heard.push_back(ReasonName(skipped.reason) + " " + *skipped.name + IdOf(skipped.element));
  }
  void OnSkippedAttribute(const ostra::SkippedAttribute& skipped) override {
    // The @ keeps attributes apart from elements, since ReasonName gives "unread" for both.
    heard.push_back(ReasonName(skipped.reason) + " @" + *skipped.name + IdOf(skipped.element));
  }
  static std::string IdOf(const ptree* element) {
    // Text nodes and elements without an id come out as "#?" instead of throwing.
    return "#" + element->get("<xmlattr>.id", std::string("?"));
  }
  static std::string ReasonName(ostra::SkipReason reason) {
    switch (reason) {
      case ostra::SkipReason::kSecondContainer:
        return "second";
      case ostra::SkipReason::kUnnamedProperty:
        return "unnamed";
      case ostra::SkipReason::kUnreadElement:
        return "unread";
      case ostra::SkipReason::kText:
        return "text";
      case ostra::SkipReason::kUnreadAttribute:
        return "unread";
      case ostra::SkipReason::kRepeatedAttribute:
        return "repeated";
    }
    return "?";
  }
  std::vector<std::string> heard;
};

struct SkipCase {
  const char* document;
  // In visiting order; what lies inside a skipped element is never reached.
  std::vector<std::string> heard;
};

// The ids do double duty. They tell elements apart, and as the load does not read them, an element
// it looks into also yields "unread @id", while a skipped one such as t2 in the first case yields
// only its own line.
TEST(LoadObserver, HearsOfEverythingItPassesOver) {
  // The order is part of the expectation. A container's stray children are reported before its
  // features are entered, so t2 and o come before the id of a. Nameless properties come last for
  // their feature, after its second Features.
  const SkipCase cases[] = {
      {R"(<Features id="top"><Feature name="A" id="a"/></Features><Features id="t2"/><Other id="o"/>)",
       {"unread @id#top", "second Features#t2", "unread Other#o", "unread @id#a"}},
      {R"(<Root id="r"><Features><Feature name="A" enabled="1"/></Features></Root>)",
       {"unread Root#r"}},
      {R"(<Features><feature name="A" id="f"/><Feature name="B" id="b"/>text</Features>)",
       {"unread feature#f", "text <xmltext>#?", "unread @id#b"}},
      {R"(<Features><Feature name="A" enabled="1" Enabled="0" name="B" id="a"/></Features>)",
       {"unread @Enabled#a", "repeated @name#a", "unread @id#a"}},
      {R"(<Features><Feature name="A" id="a"><Feature name="B" id="b"/><Property id="p"/>
            <Propertys id="ps"/>words</Feature></Features>)",
       {"unread @id#a", "unread Feature#b", "unread Property#p", "unread Propertys#ps",
        "text <xmltext>#?"}},
      {R"(<Features><Feature name="A" id="a"><Configs id="c1"><Enable platfrom="mac-all" id="e"/>
            <Enable><Platform id="x"/></Enable><Disabled id="d"/></Configs><Configs id="c2"/>
          </Feature></Features>)",
       {"unread @id#a", "unread @id#c1", "unread @platfrom#e", "unread @id#e", "unread Platform#x",
        "unread Disabled#d", "second Configs#c2"}},
      {R"(<Features><Feature name="A"><Properties id="s1"><Property value="x" id="p1"/>
            <Property name="" id="p2" valu="1"/><Prop id="q"/></Properties>
            <Properties id="s2"><Property id="inside"/></Properties><Features id="f1"/>
            <Features id="f2"/></Feature></Features>)",
       {"unread @id#s1", "unread @id#p1", "unread @id#p2", "unread @valu#p2", "unread Prop#q",
        "second Properties#s2", "unread @id#f1", "second Features#f2", "unnamed Property#p1",
        "unnamed Property#p2"}},
      {R"(<Features><Feature Name="A" id="u"><Features><Feature name="B" id="b"/></Features>
          </Feature></Features>)",
       {"unread @Name#u", "unread @id#u"}},
  };
  for (const SkipCase& c : cases) {
    SCOPED_TRACE(c.document);
    const ptree tree = ReadTree(c.document);
    Skips skips;
    const ostra::FeatureManagerImpl manager(tree, "", "", "", 0, &skips);
    EXPECT_EQ(skips.heard, c.heard);
  }
}

TEST(LoadObserver, EvaluatesEveryConfigEntry) {
  const ptree tree = ReadTree(R"(<Features>
  <Feature name="A" enabled="1"><Configs>
    <Disable platform="win-all"/><Disable platform="mac-all" language="de_DE"/>
    <Enable licensing="pro"/><Other/>
  </Configs></Feature>
</Features>)");
  struct Entries : ostra::LoadObserver {
    void OnFeature(const ostra::FeatureLoadRecord&) override {}
    void OnConfigEntry(const ostra::ConfigEntryRecord& entry) override {
      // On win64 with en_US, the second Disable becomes "Disable consulted fails: platform-
      // language-": the language is still judged after the platform has failed.
      std::string text = *entry.kind + (entry.consulted ? " consulted " : " unconsulted ") +
                         (entry.matches ? "matches:" : "fails:");
      for (const ostra::ConditionOutcome& condition : entry.conditions) {
        text += " " + condition.attribute + (condition.matches ? "+" : "-");
      }
      heard.push_back(text);
    }
    std::vector<std::string> heard;
  };
  Entries entries;
  const ostra::FeatureManagerImpl manager(tree, "win64", "en_US", "pro", 0, &entries);
  // The entries after the first match are evaluated too, and so are those
  // of the kind the walk does not consult.
  EXPECT_EQ(entries.heard, (std::vector<std::string>{"Disable consulted matches: platform+",
                                                     "Disable consulted fails: platform- language-",
                                                     "Enable unconsulted matches: licensing+"}));
  // The first Disable matches win-all and settles it; neither the failing Disable nor the matching
  // but unconsulted Enable turns A back on.
  EXPECT_FALSE(manager.feature_states().at("A"));
}

// Properties of a repeated feature join the list of the same path, and a repeated name is kept
// twice. The nameless property and the second Properties container add nothing, and " P" keeps its
// blank and its case.
TEST(LoadObserver, HearsEachPropertyTheListsGet) {
  const ptree tree = ReadTree(R"(<Features>
  <Feature name="A"><Properties><Property name="p" value="1"/><Property value="2"/>
    <Property name="p"/></Properties><Properties><Property name="q"/></Properties></Feature>
  <Feature name="A"><Properties><Property name=" P"/></Properties></Feature>
</Features>)");
  struct Properties : ostra::LoadObserver {
    void OnFeature(const ostra::FeatureLoadRecord&) override {}
    void OnProperty(const ostra::PropertyRecord& property) override {
      heard.push_back(*property.featurePath + ":" + *property.name);
      EXPECT_EQ(property.element->get<std::string>("<xmlattr>.name"), *property.name);
    }
    std::vector<std::string> heard;
  };
  Properties properties;
  const ostra::FeatureManagerImpl manager(tree, "", "", "", 0, &properties);
  EXPECT_EQ(properties.heard, (std::vector<std::string>{"A:p", "A:p", "A: P"}));
  // Ties the reports to the stored list: one call for each entry, with none dropped or merged
  // afterwards.
  EXPECT_EQ(manager.feature_properties().at("A").size(), properties.heard.size());
}

TEST(LoadObserver, ReportsDetailOnlyToObserversThatAskForIt) {
  // Inherits the recording overrides of Skips, so an empty heard proves that the detail callbacks
  // were not made, not merely that nobody listened.
  struct FeaturesOnly : Skips {
    void OnFeature(const ostra::FeatureLoadRecord&) override { ++features; }
    bool HearsDetail() const override { return false; }
    int features = 0;
  };
  const char* document = R"(<Features><Feature name="A" x="1"><Bad/><Configs><Enable/></Configs>
    <Properties><Property/></Properties></Feature><Feature/></Features><Other/>)";
  const ptree tree = ReadTree(document);
  Skips skips;
  FeaturesOnly featuresOnly;
  const ostra::FeatureManagerImpl observed(tree, "", "", "", 0, &skips);
  const ostra::FeatureManagerImpl quiet(tree, "", "", "", 0, &featuresOnly);
  const ostra::FeatureManagerImpl unobserved(tree, "", "", "", 0);
  EXPECT_EQ(observed.feature_states(), unobserved.feature_states());
  EXPECT_EQ(quiet.feature_states(), unobserved.feature_states());
  // The four are the attribute x, Bad, the nameless Property and Other. The nameless Feature is
  // not among them, because it goes to OnUnnamedFeature, which Skips does not override.
  EXPECT_EQ(skips.heard.size(), 4u);
  EXPECT_TRUE(featuresOnly.heard.empty());
  EXPECT_EQ(featuresOnly.features, 1);
}

struct EntryCase {
  const char* entry;
  bool matches;
  // attribute:result, with a trailing '~' for a superseded one
  std::vector<std::string> outcomes;
};

// Gives for example "platform=mac-all:no~" for a failed condition that a later attribute of the
// same name replaced.
std::string Describe(const ostra::ConditionOutcome& outcome) {
  return outcome.attribute + "=" + outcome.value + ":" + (outcome.matches ? "yes" : "no") +
         (outcome.superseded ? "~" : "");
}

TEST(EvaluateConfigEntry, ReportsEachConditionAndAgreesWithTheMatcher) {
  // Conditions are joined by "and", so an entry with none matches. Unknown or differently
  // capitalised attribute names are no conditions, while an empty platform is one and fails. Of a
  // repeated attribute the last decides: mac-all fails but is superseded, win64 holds, and the
  // entry matches.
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
  // Entries are judged against the host strings given to the constructor, so the manager needs no
  // document.
  std::istringstream noDocument;
  const ostra::FeatureManagerImpl manager(noDocument, "win64", "en_US", "pro", 0);
  for (const EntryCase& c : cases) {
    SCOPED_TRACE(c.entry);
    const ptree tree = ReadTree(c.entry);
    const ptree& entry = tree.front().second;
    std::vector<ostra::ConditionOutcome> outcomes;
    EXPECT_EQ(manager.EvaluateConfigEntry(entry, &outcomes), c.matches);
    std::vector<std::string> described;
    for (const ostra::ConditionOutcome& outcome : outcomes) described.push_back(Describe(outcome));
    EXPECT_EQ(described, c.outcomes);
    // The plain matcher must give the same verdict as the evaluation that lists outcomes, or the
    // reports would explain a decision the load did not take.
    EXPECT_EQ(manager.ConfigEntryMatches(entry), c.matches);
  }
}

}  // namespace
