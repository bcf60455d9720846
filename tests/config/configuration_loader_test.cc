// The walk from the configuration tree to feature states and properties.

#include <map>
#include <string>

#include "ostra/feature_manager.h"
#include "state/feature_manager_impl.h"
#include "support/manager_fixture.h"

namespace {

using ostra::FeaturePropertyList;
using ostra_test::ManagerImpl;
using ostra_test::ManagerTest;
using States = std::map<std::string, bool>;
using PropertyLists = std::map<std::string, FeaturePropertyList>;

class LoadingTest : public ManagerTest {
 protected:
  // Loads `document` for a 'win64' host and returns what it stored.
  static States LoadStates(const std::string& document) {
    EXPECT_EQ(InitFromString(document), 0);
    const auto& states = ManagerImpl().feature_states();
    return States(states.begin(), states.end());
  }
  static PropertyLists StoredProperties() {
    const auto& properties = ManagerImpl().feature_properties();
    return PropertyLists(properties.begin(), properties.end());
  }
};

TEST_F(LoadingTest, EnabledMustBeExactlyOne) {
  struct Case {
    const char* attributes;
    bool stored;
  };
  const Case cases[] = {
      {"name='A' enabled='1'", true},
      {"name='A'", false},
      {"name='A' enabled='true'", false},
      {"name='A' enabled='yes'", false},
      {"name='A' enabled='01'", false},
      {"name='A' enabled=' 1'", false},
      {"name='A' enabled=''", false},
      {"name='A' enabled='1' enabled='0'", false},  // the last occurrence counts
      {"name='B' enabled='1' name='A'", true},
      {"name='A' Enabled='1'", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.attributes);
    EXPECT_EQ(LoadStates(std::string("<Features><Feature ") + c.attributes + "/></Features>"),
              (States{{"A", c.stored}}));
    ostra::DeinitFeatureManager();
  }
}

TEST_F(LoadingTest, OnlyOneKindOfRuleIsConsulted) {
  EXPECT_EQ(LoadStates(R"(<Features>
    <Feature name='OnDisabled' enabled='1'><Configs><Disable platform='win64'/></Configs></Feature>
    <Feature name='OnEnableIgnored' enabled='1'><Configs><Enable/><Disable/></Configs></Feature>
    <Feature name='OffEnabled'><Configs><Enable platform='win-all'/></Configs></Feature>
    <Feature name='OffDisableIgnored'><Configs><Disable platform='mac-all'/></Configs></Feature>
  </Features>)"),
            (States{{"OnDisabled", false},
                    {"OnEnableIgnored", false},
                    {"OffEnabled", true},
                    {"OffDisableIgnored", false}}));
}

TEST_F(LoadingTest, NestedStatesAreAndedWithTheEnclosingFeature) {
  EXPECT_EQ(LoadStates(R"(<Features>
    <Feature name='A'>
      <Features>
        <Feature name='B'>
          <Configs><Enable/></Configs>
          <Features><Feature name='C' enabled='1'/></Features>
        </Feature>
      </Features>
    </Feature>
    <Feature name='X' enabled='1'>
      <Features><Feature name='Y' enabled='1'/></Features>
    </Feature>
  </Features>)"),
            (States{{"A", false}, {"A/B", false}, {"A/B/C", false}, {"X", true}, {"X/Y", true}}));
}

TEST_F(LoadingTest, FeaturesWithoutANameAreSkippedWithTheirSubtree) {
  EXPECT_EQ(LoadStates(R"(<Features>
    <Feature enabled='1'>
      <Properties><Property name='p' value='v'/></Properties>
      <Features><Feature name='Child' enabled='1'/></Features>
    </Feature>
    <Feature name='' enabled='1'><Features><Feature name='Child2'/></Features></Feature>
    <Feature><Features><Feature name='Child3'/></Features></Feature>
    <Feature name='Next' enabled='1'/>
  </Features>)"),
            (States{{"Next", true}}));
  EXPECT_TRUE(StoredProperties().empty());
}

TEST_F(LoadingTest, FirstOccurrenceOfAPathFixesItsStateAndPropertiesAccumulate) {
  EXPECT_EQ(LoadStates(R"(<Features>
    <Feature name='A'>
      <Properties><Property name='first' value='1'/></Properties>
    </Feature>
    <Feature name='A' enabled='1'>
      <Properties><Property name='second' value='2'/></Properties>
      <Features><Feature name='B' enabled='1'/></Features>
    </Feature>
    <Feature name='A/B'/>
    <Feature name='X/Y' enabled='1'/>
    <Feature name='X'><Features><Feature name='Y'/></Features></Feature>
  </Features>)"),
            (States{{"A", false}, {"A/B", true}, {"X", false}, {"X/Y", true}}));
  EXPECT_EQ(StoredProperties(), (PropertyLists{{"A", {{"first", "1"}, {"second", "2"}}}}));
}

TEST_F(LoadingTest, PropertiesAreKeptInDocumentOrderWhateverTheState) {
  LoadStates(R"(<Features>
    <Feature name='Off'>
      <Properties>
        <Property name='k' value='1'/>
        <Property name='k' value='2'/>
        <Property value='no name'/>
        <Property name='' value='empty name'/>
        <Property name='novalue'/>
        <Property name='last' value='a' value='b'/>
        <property name='lowercase' value='x'/>
        <Other name='other' value='x'/>
      </Properties>
      <Properties><Property name='second list' value='x'/></Properties>
      <Property name='misplaced' value='x'/>
    </Feature>
  </Features>)");
  EXPECT_EQ(StoredProperties(),
            (PropertyLists{{"Off", {{"k", "1"}, {"k", "2"}, {"novalue", ""}, {"last", "b"}}}}));
}

TEST_F(LoadingTest, ElementsCountOnlyWhereTheyBelong) {
  EXPECT_EQ(LoadStates(R"(<Features>
    <Feature name='A' enabled='1'>
      <Feature name='Direct' enabled='1'/>
      <Features><Feature name='B' enabled='1'/></Features>
      <Features><Feature name='Second' enabled='1'/></Features>
      <Configs><Disable platform='mac-all'/></Configs>
      <Configs><Disable/></Configs>
    </Feature>
    <feature name='lower' enabled='1'/>
    <FEATURE name='upper' enabled='1'/>
    <Feature Name='Capital' enabled='1'/>
    <Other><Feature name='Inside' enabled='1'/></Other>
  </Features>
  <Features><Feature name='SecondRoot' enabled='1'/></Features>)"),
            (States{{"A", true}, {"A/B", true}}));
}

TEST_F(LoadingTest, NamesWithSlashesAddLevels) {
  EXPECT_EQ(LoadStates(R"(<Features>
    <Feature name='a/b' enabled='1'><Features><Feature name='c' enabled='1'/></Features></Feature>
  </Features>)"),
            (States{{"a/b", true}, {"a/b/c", true}}));
  EXPECT_TRUE(Enabled("a/b/c"));
}

}  // namespace
