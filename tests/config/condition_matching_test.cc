// Matching Enable and Disable entries against the host's context strings.

#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "config/condition_list.h"
#include "state/feature_manager_impl.h"
#include "support/manager_fixture.h"

namespace {

using ostra_test::HostContext;
using ostra_test::ManagerTest;
// The token tests answer alike with a manager and without one.
using Impl = ostra::FeatureManagerImpl;

// A manager without a document, used only for its context strings.
ostra::FeatureManagerImpl ContextOnly(const std::string& platform, const std::string& language,
                                      const std::string& licensing = "") {
  std::istringstream none;
  return ostra::FeatureManagerImpl(none, platform, language, licensing, 0);
}

struct TokenCase {
  const char* context;
  std::vector<const char*> matching;
  std::vector<const char*> notMatching;
};

TEST(ConditionMatchingTest, PlatformTokens) {
  const TokenCase cases[] = {
      {"win64",
       {"all", "win-all", "win-ALL", "win64"},
       {"ALL", "All", "WIN-ALL", "mac-all", "Win64", "WIN64", "win32", "win", ""}},
      {"mac64", {"all", "mac-all", "mac-ALL", "mac64", "mac64"}, {"win-all", "MAC-ALL", "MAC64"}},
      {"", {"all"}, {"win-all", "mac-all", "ALL", ""}},
      {"Win64", {"all"}, {"Win64", "win64", "win-all"}},
      {"linux", {"all"}, {"linux", "LINUX", "win-all"}},
      // A token with both families is judged by "win" alone.
      {"winmac", {"all", "win-all", "winmac", "mac-all"}, {"win-mac-all", "mac-win"}},
  };
  for (const TokenCase& c : cases) {
    SCOPED_TRACE(std::string("platform '") + c.context + "'");
    const ostra::FeatureManagerImpl manager = ContextOnly(c.context, "");
    for (const char* token : c.matching) {
      EXPECT_TRUE(manager.PlatformTokenMatches(token)) << token;
      EXPECT_TRUE(Impl::TokenMatches(ostra::ConditionList::kPlatform, c.context, token)) << token;
    }
    for (const char* token : c.notMatching) {
      EXPECT_FALSE(manager.PlatformTokenMatches(token)) << token;
      EXPECT_FALSE(Impl::TokenMatches(ostra::ConditionList::kPlatform, c.context, token)) << token;
    }
  }
}

TEST(ConditionMatchingTest, LanguageAndLicensingTokens) {
  const TokenCase cases[] = {
      {"en_US", {"all", "ALL", "All", "en_US", "EN_US", "en_us"}, {"en", "en_US_x", "", " en_US"}},
      {"", {"all", "ALL"}, {"en", "-"}},
  };
  for (const TokenCase& c : cases) {
    SCOPED_TRACE(std::string("context '") + c.context + "'");
    const ostra::FeatureManagerImpl manager = ContextOnly("win64", c.context, c.context);
    for (const char* token : c.matching) {
      EXPECT_TRUE(manager.LanguageTokenMatches(token)) << token;
      EXPECT_TRUE(manager.LicensingTokenMatches(token)) << token;
      EXPECT_TRUE(Impl::TokenMatches(ostra::ConditionList::kLanguage, c.context, token)) << token;
      EXPECT_TRUE(Impl::TokenMatches(ostra::ConditionList::kLicensing, c.context, token)) << token;
    }
    for (const char* token : c.notMatching) {
      EXPECT_FALSE(manager.LanguageTokenMatches(token)) << token;
      EXPECT_FALSE(manager.LicensingTokenMatches(token)) << token;
      EXPECT_FALSE(Impl::TokenMatches(ostra::ConditionList::kLanguage, c.context, token)) << token;
      EXPECT_FALSE(Impl::TokenMatches(ostra::ConditionList::kLicensing, c.context, token)) << token;
    }
  }
}

// Lists tested against platform 'win64', language 'en_US' and licensing
// 'pro': the answer each kind of list gives.
struct ValueListCase {
  const char* value;
  bool platform, language, licensing;
};
const ValueListCase kValueListCases[] = {
    {"mac-all, win-all", true, false, false},
    {"mac-all,win-all", true, false, false},
    {" all ", true, true, true},
    {"ALL", false, true, true},
    {"de_DE, en_US", false, true, false},
    {"pro", false, false, true},
    {"", false, false, false},
    {" , ,", false, false, false},
};

TEST(ConditionMatchingTest, ValueLists) {
  const ostra::FeatureManagerImpl manager = ContextOnly("win64", "en_US", "pro");
  for (const ValueListCase& c : kValueListCases) {
    SCOPED_TRACE(std::string("'") + c.value + "'");
    EXPECT_EQ(manager.PlatformListMatches(c.value), c.platform);
    EXPECT_EQ(manager.LanguageListMatches(c.value), c.language);
    EXPECT_EQ(manager.LicensingListMatches(c.value), c.licensing);
  }
}

// One document holds every value of the table three times as each kind of
// list. The load tests a value once per kind and reuses the answer, so each
// entry must still read as its own kind of list tests it, the first time
// and every time after.
TEST_F(ManagerTest, RepeatedValuesAnswerAsTheirOwnKindOfList) {
  const char* const kinds[] = {"platform", "language", "licensing"};
  constexpr int kRepeats = 3;
  std::string document = "<Features>";
  for (std::size_t row = 0; row < std::size(kValueListCases); ++row) {
    for (int repeat = 0; repeat < kRepeats; ++repeat) {
      for (const char* kind : kinds) {
        document += "<Feature name='" + std::string(kind) + std::to_string(row) + "_" +
                    std::to_string(repeat) + "'><Configs><Enable " + kind + "='" +
                    kValueListCases[row].value + "'/></Configs></Feature>";
      }
    }
  }
  ASSERT_EQ(InitFromString(document + "</Features>"), 0);
  for (std::size_t row = 0; row < std::size(kValueListCases); ++row) {
    const ValueListCase& c = kValueListCases[row];
    SCOPED_TRACE(std::string("'") + c.value + "'");
    for (int repeat = 0; repeat < kRepeats; ++repeat) {
      const std::string suffix = std::to_string(row) + "_" + std::to_string(repeat);
      EXPECT_EQ(Enabled("platform" + suffix), c.platform);
      EXPECT_EQ(Enabled("language" + suffix), c.language);
      EXPECT_EQ(Enabled("licensing" + suffix), c.licensing);
    }
  }
}

// Each case is one Configs element on a feature whose enabled is absent, so
// the feature reads enabled exactly when some Enable entry matches a host
// with platform 'win64', language 'en_US' and licensing 'pro'.
TEST_F(ManagerTest, ConfigEntriesCombine) {
  struct Case {
    const char* configs;
    bool enabled;
  };
  const Case cases[] = {
      {"<Enable/>", true},                              // no attributes: every host
      {"<Enable Platform='mac-all' os='mac'/>", true},  // only unrecognised attributes
      {"<Enable platform='win-all' language='en_US' licensing='pro'/>", true},
      {"<Enable platform='win-all' language='de_DE'/>", false},          // AND of attributes
      {"<Enable platform='mac-all'/><Enable language='en_us'/>", true},  // OR of entries
      {"<Enable platform=''/>", false},                           // present but empty never matches
      {"<Enable platform='mac-all' platform='win-all'/>", true},  // the later one decides
      {"<Enable platform='win-all' platform='mac-all'/>", false},
      {"<enable/><ENABLE/><EnableX/><Disable/>", false},
      {"<Enable><platform>mac-all</platform></Enable>", true},  // child elements impose nothing
      {"", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.configs);
    ASSERT_EQ(InitFromString(std::string("<Features><Feature name='F'><Configs>") + c.configs +
                             "</Configs><Configs><Enable/></Configs></Feature></Features>"),
              0);
    EXPECT_EQ(Enabled("F"), c.enabled);
    ostra::DeinitFeatureManager();
  }
}

TEST_F(ManagerTest, DisableEntriesSwitchOffDefaultEnabledFeatures) {
  HostContext mac;
  mac.platform = "mac64";
  ASSERT_EQ(InitFromString(R"(<Features>
    <Feature name='Everywhere' enabled='1'><Configs><Disable/></Configs></Feature>
    <Feature name='SecondEntry' enabled='1'>
      <Configs><Disable platform='win-all'/><Disable platform='mac64'/></Configs>
    </Feature>
    <Feature name='NoConfigs' enabled='1'/>
  </Features>)",
                           mac),
            0);
  EXPECT_FALSE(Enabled("Everywhere"));
  EXPECT_FALSE(Enabled("SecondEntry"));
  EXPECT_TRUE(Enabled("NoConfigs"));
}

}  // namespace
