// A host of the C++ wrapper built as strictly as a product may build one:
// with and without exceptions, and with every literal 0 as a pointer an
// error (-Wzero-as-null-pointer-constant). It uses the forms that throw
// nothing, and, where exceptions are on, the throwing ones beside them, and
// exits with the number of checks that failed.

#include <cstdio>
#include <string>
#include <utility>

#include "ostra/feature_manager_c.hpp"
#include "ostra/feature_manager_c_testing.hpp"

// The build says which form it asked the compiler for; the wrapper must
// have seen the same.
static_assert(OSTRA_C_API_EXCEPTIONS == OSTRA_HOST_BUILT_WITH_EXCEPTIONS,
              "the wrapper misread whether exceptions are on");

namespace {

int failures = 0;

void Check(bool ok, const std::string& what) {
  if (!ok) {
    ++failures;
    std::fprintf(stderr, "FAILED: %s\n", what.c_str());
  }
}

const char kDocument[] =
    "<Features><Feature name='Tools' enabled='1'><Properties>"
    "<Property name='unit' value='mm'/></Properties></Feature></Features>";

// Each open form on a good and a rejected document: the code and line it
// reports, and whether the object then holds a manager.
void ChecksOpenResults() {
  const struct {
    const char* name;
    const char* document;
    int code;
    unsigned long line;
  } cases[] = {
      {"a good document", kDocument, OSTRA_OK, 0},
      {"a rejected document", "<Features>\n<Feature name=x/>", OSTRA_ERR_PARAM, 2},
  };
  for (const auto& c : cases) {
    const std::string where = std::string(c.name) + ": ";
    ostra_error error;
    {
      const ostra::c_api::Manager manager =
          ostra::c_api::Manager::FromMemory(c.document, "win64", "", "", 0, error);
      Check(error.code == c.code && error.line == c.line, where + "Manager::FromMemory's error");
      Check(manager.valid() == (c.code == OSTRA_OK), where + "Manager::valid");
      Check(manager.IsFeatureEnabled("Tools") == (c.code == OSTRA_OK), where + "Manager answers");
    }
    {
      const ostra::c_api::FeatureManager features =
          ostra::c_api::FeatureManager::FromMemory(c.document, "win64", "", "", 0, error);
      Check(error.code == c.code && error.line == c.line, where + "FeatureManager's error");
      Check(!features.adopted(), where + "nothing to adopt");
      Check((ostra_manager_exists() != 0) == (c.code == OSTRA_OK), where + "who built it");
    }
    Check(ostra_manager_exists() == 0, where + "the owner destroyed the manager");
  }
}

void ChecksTheTryForms() {
  ostra_error error;
  ostra::c_api::Manager manager =
      ostra::c_api::Manager::FromMemory(kDocument, "win64", "", "", 0, error);
  ostra::c_api::PropertyList properties;
  Check(manager.TryGetFeatureProperties("Tools", properties) == OSTRA_OK &&
            properties == ostra::c_api::PropertyList{{"unit", "mm"}},
        "Manager::TryGetFeatureProperties");
  ostra::c_api::Explanation why;
  Check(manager.TrySetFeatureEnabled("Tools", false) == OSTRA_OK &&
            manager.TryExplainFeature("Tools", why) == OSTRA_OK &&
            why.reason == OSTRA_REASON_OWN_STATE && !why.enabled && why.decidedBy == "Tools",
        "Manager::TryExplainFeature after TrySetFeatureEnabled");

  ostra::c_api::Manager moved(std::move(manager));
  Check(!manager.valid() && moved.valid(), "a move hands the handle over");
  Check(manager.TrySetFeatureEnabled("Tools", true) == OSTRA_ERR_PARAM &&
            manager.TryExplainFeature("Tools", why) == OSTRA_ERR_PARAM &&
            manager.TryGetFeatureProperties("Tools", properties) == OSTRA_ERR_PARAM,
        "a moved-from Manager's Try forms");

  {
    ostra::c_api::FeatureManager features =
        ostra::c_api::FeatureManager::FromMemory(kDocument, "", "", "", 0, error);
    properties.clear();
    Check(
        features.TryGetFeatureProperties("Tools", properties) == OSTRA_OK && properties.size() == 1,
        "FeatureManager::TryGetFeatureProperties");
    Check(features.TrySetFeatureEnabled("Tools", false) == OSTRA_OK &&
              !features.IsFeatureEnabled("Tools"),
          "FeatureManager::TrySetFeatureEnabled");
  }
  Check(ostra_manager_exists() == 0, "FeatureManager destroyed its manager");
}

// The test override's form without exceptions: one that holds, and one
// that a manager without a document overrules.
void ChecksTheOverrideStatus() {
  using ostra::c_api::testing::Configuration;
  using ostra::c_api::testing::FeatureOverride;
  using ostra::c_api::testing::FeatureStates;
  using ostra::c_api::testing::OverrideStatus;
  const FeatureStates off(1, std::make_pair(std::string("Tools"), false));
  OverrideStatus held;
  const FeatureOverride overridden(Configuration::Memory(kDocument, "", "", ""), off, held);
  Check(held.error.code == OSTRA_OK && held.held && !overridden.IsFeatureEnabled("Tools"),
        "an override that holds");
  OverrideStatus refused;
  const FeatureOverride ignored(Configuration::Memory("", "", "", ""), off, refused);
  Check(refused.error.code == OSTRA_OK && !refused.held &&
            refused.refusal.Message() ==
                "the override of 'Tools' to false does not hold: NO_CONFIGURATION of 'Tools' "
                "answers true",
        "an override without a document is refused");
}

#if OSTRA_C_API_EXCEPTIONS
void ChecksTheThrowingForms() {
  bool threw = false;
  try {
    ostra::c_api::Manager::FromMemory("<Features>\n<Feature name=x/>", "", "", "");
  } catch (const ostra::c_api::InitError& error) {
    threw = error.code() == OSTRA_ERR_PARAM && error.line() == 2;
  }
  Check(threw, "Manager::FromMemory throws InitError");
  ostra::c_api::FeatureManager features =
      ostra::c_api::FeatureManager::FromMemory(kDocument, "", "", "");
  Check(features.GetFeatureProperties("Tools").size() == 1, "GetFeatureProperties");
}
#endif

}  // namespace

int main() {
  ChecksOpenResults();
  ChecksTheTryForms();
  ChecksTheOverrideStatus();
#if OSTRA_C_API_EXCEPTIONS
  ChecksTheThrowingForms();
#endif
  return failures;
}
