// Test overrides over the C++11 wrapper (ostra/feature_manager_c_testing.hpp):
// a manager of its own per override, started from the real configuration,
// explained as what it is, and independent of every other one on any thread.

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "ostra/feature_manager_c_testing.hpp"

namespace {

using ostra::c_api::Explanation;
using ostra::c_api::testing::Configuration;
using ostra::c_api::testing::FeatureOverride;
using ostra::c_api::testing::FeatureStates;

const char kDocument[] =
    "<Features>\n"
    "  <Feature name='QuickSearch' enabled='1'>\n"
    "    <Properties><Property name='mode' value='fuzzy'/></Properties>\n"
    "    <Features><Feature name='History' enabled='1'/></Features>\n"
    "  </Feature>\n"
    "  <Feature name='Reports'>\n"
    "    <Configs><Enable licensing='pro'/></Configs>\n"
    "    <Features><Feature name='Export' enabled='1'/></Features>\n"
    "  </Feature>\n"
    "</Features>\n";

Configuration HomeHost() { return Configuration::Memory(kDocument, "win64", "en_US", "home"); }

TEST(FeatureOverrideTest, StartsFromTheRealConfigurationAndLeavesItAlone) {
  const ostra::c_api::Manager real = HomeHost().Open();
  {
    const FeatureOverride features(HomeHost(), {{"QuickSearch", false}});
    EXPECT_FALSE(features.IsFeatureEnabled("QuickSearch"));
    EXPECT_FALSE(features.IsFeatureEnabled("Reports"));  // as the document says for home
    EXPECT_TRUE(features.GetFeatureProperties("QuickSearch").empty());
  }
  EXPECT_TRUE(real.IsFeatureEnabled("QuickSearch"));
  const FeatureOverride pro(Configuration::Memory(kDocument, "win64", "en_US", "pro"), {});
  EXPECT_TRUE(pro.IsFeatureEnabled("Reports/Export"));  // the context reaches the rules
}

TEST(FeatureOverrideTest, ExplainTellsTheTestsStatesFromTheDocuments) {
  struct Case {
    FeatureStates states;
    std::string path;
    bool enabled;
    int reason;
    std::string decidedBy;
    bool overridden;
  };
  const Case cases[] = {
      {{{"Reports/Export", true}},
       "Reports/Export",
       true,
       OSTRA_REASON_OWN_STATE,
       "Reports/Export",
       true},
      // Enabling the child switched on its parent, off for this host.
      {{{"Reports/Export", true}}, "Reports", true, OSTRA_REASON_OWN_STATE, "Reports", true},
      {{{"QuickSearch", false}},
       "QuickSearch/History",
       false,
       OSTRA_REASON_ANCESTOR_DISABLED,
       "QuickSearch",
       true},
      // What the test left alone reads as the document says.
      {{{"QuickSearch", false}}, "Reports", false, OSTRA_REASON_OWN_STATE, "Reports", false},
      // A parent that was on already is the document's.
      {{{"QuickSearch/History", true}},
       "QuickSearch",
       true,
       OSTRA_REASON_OWN_STATE,
       "QuickSearch",
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path + " after setting " + c.states.front().first);
    const FeatureOverride features(HomeHost(), c.states);
    const auto why = features.ExplainFeature(c.path);
    EXPECT_EQ(why.enabled, c.enabled);
    EXPECT_EQ(why.reason, c.reason);
    EXPECT_EQ(why.decidedBy, c.decidedBy);
    EXPECT_EQ(why.overridden, c.overridden);
  }
}

TEST(FeatureOverrideTest, OverridesOnParallelThreadsSeeOnlyTheirOwn) {
  std::vector<std::thread> tests;
  std::vector<int> wrong(8, 0);
  for (int t = 0; t < 8; ++t) {
    tests.emplace_back([t, &wrong] {
      const bool on = t % 2 == 0;
      for (int round = 0; round < 200; ++round) {
        const FeatureOverride features(HomeHost(), {{"QuickSearch", on}, {"Reports", on}});
        if (features.IsFeatureEnabled("QuickSearch") != on ||
            features.IsFeatureEnabled("Reports") != on ||
            !features.ExplainFeature("QuickSearch").overridden) {
          ++wrong[t];
        }
      }
    });
  }
  for (std::thread& test : tests) test.join();
  EXPECT_EQ(wrong, std::vector<int>(8, 0));
}

TEST(FeatureOverrideTest, AnUnreadableConfigurationThrows) {
  EXPECT_THROW(FeatureOverride(Configuration::Memory("<Features>", "", "", ""), {}),
               ostra::c_api::InitError);
}

}  // namespace
