// The C++ wrapper over the C interface: what it adds to the C functions
// (exceptions for failed initialisation, ownership, copied properties).

#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "ostra/feature_manager_c.hpp"

namespace {

using ostra::c_api::FeatureManager;
using ostra::c_api::InitError;
using ostra::c_api::PropertyList;

const char kDocument[] =
    "<Features><Feature name='Tools' enabled='1'><Properties>"
    "<Property name='unit' value='mm'/><Property name='grid' value='5 &amp; 10'/>"
    "</Properties></Feature></Features>";

std::string NestedElements(int depth) {
  std::string document;
  for (int i = 0; i < depth; ++i) document += "<a>";
  for (int i = 0; i < depth; ++i) document += "</a>";
  return document;
}

TEST(CWrapperTest, RejectedDocumentsThrowTheirCodeAndLeaveNoManager) {
  const struct {
    const char* name;
    std::string document;
    unsigned long line;
    const char* message;
  } cases[] = {
      {"malformed", "<Features>\n<Feature name='Tools'>", 2, "unexpected end of data"},
      {"nested too deep", NestedElements(300), 1, "elements nest deeper than 256 levels"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      FeatureManager::FromMemory(c.document, "win64", "en_US", "pro");
      ADD_FAILURE() << "no InitError";
    } catch (const InitError& error) {
      EXPECT_EQ(error.code(), OSTRA_ERR_PARAM);
      EXPECT_EQ(error.line(), c.line);
      EXPECT_EQ(error.message(), c.message);
      EXPECT_EQ(std::string(error.what()),
                "ostra: the feature configuration was rejected ('PARM'): line " +
                    std::to_string(c.line) + ": " + c.message);
    }
    EXPECT_EQ(ostra_is_feature_enabled("Tools"), 0) << "the default manager answers";
    ostra_deinit();
  }
}

TEST(CWrapperTest, PropertiesArriveInOrderAsWritten) {
  FeatureManager features = FeatureManager::FromMemory(kDocument, "win64", "en_US", "pro");
  EXPECT_TRUE(features.IsFeatureEnabled("Tools"));
  EXPECT_EQ(features.GetFeatureProperties("Tools"),
            (PropertyList{{"unit", "mm"}, {"grid", "5 & 10"}}));
  features.SetFeatureEnabled("Tools", false);
  EXPECT_TRUE(features.GetFeatureProperties("Tools").empty());
}

TEST(CWrapperTest, OnlyTheLastOwnerDestroysTheManager) {
  {
    FeatureManager first = FeatureManager::FromMemory(kDocument, "", "", "");
    {
      FeatureManager moved(std::move(first));
      EXPECT_TRUE(moved.IsFeatureEnabled("Tools"));
    }
    EXPECT_EQ(ostra_is_feature_enabled("Tools"), 0) << "the moved-to object destroyed it";
  }
  ostra_deinit();
}

}  // namespace
