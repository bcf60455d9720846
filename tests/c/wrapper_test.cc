// The C++ wrapper over the C interface: what it adds to the C functions
// (exceptions for failed initialisation, ownership, copied properties).

#include <gtest/gtest.h>

#include <cstdio>
#include <stdexcept>
#include <string>
#include <utility>

#include "ostra/feature_manager_c.hpp"

namespace {

using ostra::c_api::FeatureManager;
using ostra::c_api::InitError;
using ostra::c_api::PropertyList;

// The second value is written with an escaped ampersand, so reading it back as "5 & 10" shows that
// values are decoded, and two properties are the least that can show an order.
const char kDocument[] =
    "<Features><Feature name='Tools' enabled='1'><Properties>"
    "<Property name='unit' value='mm'/><Property name='grid' value='5 &amp; 10'/>"
    "</Properties></Feature></Features>";

// Opens every element before closing one, so the nesting is as deep as the count: depth 2 gives
// "<a><a></a></a>", and 0 gives an empty string.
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
      // The returned object is dropped because the call must throw; the next line is reached only
      // when it did not.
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
    // Nothing is left of the rejected document, so the C function answers 0. The ostra_deinit()
    // after it clears the default manager; one still in place would be adopted by the next case's
    // FromMemory(), which would then neither read its document nor throw.
    EXPECT_EQ(ostra_is_feature_enabled("Tools"), 0) << "the default manager answers";
    ostra_deinit();
  }
}

TEST(CWrapperTest, PropertiesArriveInOrderAsWritten) {
  FeatureManager features = FeatureManager::FromMemory(kDocument, "win64", "en_US", "pro");
  EXPECT_TRUE(features.IsFeatureEnabled("Tools"));
  EXPECT_EQ(features.GetFeatureProperties("Tools"),
            (PropertyList{{"unit", "mm"}, {"grid", "5 & 10"}}));
  // A feature that is switched off hands out no properties, though the document lists two for it.
  features.SetFeatureEnabled("Tools", false);
  EXPECT_TRUE(features.GetFeatureProperties("Tools").empty());
}

TEST(CWrapperTest, OnlyTheLastOwnerDestroysTheManager) {
  {
    FeatureManager first = FeatureManager::FromMemory(kDocument, "", "", "");
    {
      // The manager goes along with the move, so the end of this inner block destroys it while
      // `first` is still in scope and owns nothing.
      FeatureManager moved(std::move(first));
      EXPECT_TRUE(moved.IsFeatureEnabled("Tools"));
    }
    EXPECT_EQ(ostra_is_feature_enabled("Tools"), 0) << "the moved-to object destroyed it";
  }
  // Runs after `first` has gone too, and clears the default manager that answered the question
  // above.
  ostra_deinit();
}

TEST(CWrapperTest, AnObjectThatAdoptedAManagerLeavesItToItsOwner) {
  {
    FeatureManager owner = FeatureManager::FromMemory(kDocument, "", "", "");
    EXPECT_FALSE(owner.adopted());
    {
      // The document given here has no Tools feature, so a true answer for Tools can only come
      // from the manager that `owner` built.
      FeatureManager second = FeatureManager::FromMemory("<Features/>", "", "", "");
      EXPECT_TRUE(second.adopted()) << "its document was not read";
      EXPECT_TRUE(second.IsFeatureEnabled("Tools")) << "it answers with the owner's manager";
    }
    EXPECT_TRUE(owner.IsFeatureEnabled("Tools")) << "the second object destroyed the manager";
    EXPECT_EQ(owner.GetFeatureProperties("Tools").size(), 2u);
  }
  EXPECT_EQ(ostra_manager_exists(), 0) << "the owner destroyed it";
}

TEST(CWrapperTest, FromFileReadsTheFileAndThrowsForAMissingOne) {
  static const char kName[] = "wrapper_from_file.xml";
  std::FILE* file = std::fopen(kName, "wb");
  ASSERT_NE(file, nullptr);
  std::fputs(kDocument, file);
  std::fclose(file);
  {
    FeatureManager features = FeatureManager::FromFile(kName, "", "", "");
    EXPECT_EQ(features.GetFeatureProperties("Tools"),
              (PropertyList{{"unit", "mm"}, {"grid", "5 & 10"}}));
    // A Manager is a handle of its own, so it reads the file itself even while a FeatureManager is
    // open.
    const ostra::c_api::Manager manager = ostra::c_api::Manager::FromFile(kName, "", "", "");
    EXPECT_TRUE(manager.IsFeatureEnabled("Tools"));
  }
  // From here on the same name stands for a missing file.
  std::remove(kName);
  try {
    FeatureManager::FromFile(kName, "", "", "");
    ADD_FAILURE() << "no InitError";
  } catch (const InitError& error) {
    EXPECT_EQ(error.code(), OSTRA_ERR_PARAM);
    EXPECT_NE(error.message().find("cannot open file"), std::string::npos) << error.message();
  }
  EXPECT_EQ(ostra_manager_exists(), 0);
  EXPECT_THROW(ostra::c_api::Manager::FromFile(kName, "", "", ""), InitError);
}

// For an unlisted path, and for a manager without a configuration, the C
// function names the caller's own path as the one that decided; given as a
// literal here, that path is a temporary std::string gone by the time the
// explanation is read, so the wrapper must hand back its own copy.
TEST(CWrapperTest, ExplanationsOwnTheirDecidingPath) {
  const ostra::c_api::Manager manager =
      ostra::c_api::Manager::FromMemory(kDocument, "win64", "", "");
  const ostra::c_api::Explanation unlisted = manager.ExplainFeature("Reports/Export/Pdf");
  EXPECT_EQ(unlisted.reason, OSTRA_REASON_NOT_STORED);
  EXPECT_FALSE(unlisted.enabled);
  EXPECT_EQ(unlisted.decidedBy, "Reports/Export/Pdf");
}

TEST(CWrapperTest, ManagersAreIndependentHandles) {
  ostra::c_api::Manager first = ostra::c_api::Manager::FromMemory(kDocument, "win64", "", "");
  ostra::c_api::Manager second = ostra::c_api::Manager::FromMemory(kDocument, "win64", "", "");
  first.SetFeatureEnabled("Tools", false);
  EXPECT_FALSE(first.IsFeatureEnabled("Tools"));
  // Two properties mean that Tools is still on for `second`, since a feature switched off yields
  // an empty list.
  EXPECT_TRUE(second.GetFeatureProperties("Tools").size() == 2);
  const ostra::c_api::Explanation why = first.ExplainFeature("Tools");
  EXPECT_EQ(why.reason, OSTRA_REASON_OWN_STATE);
  EXPECT_FALSE(why.enabled);
  EXPECT_EQ(why.decidedBy, "Tools");
  EXPECT_EQ(ostra_is_feature_enabled("Tools"), 0) << "the process-wide manager is the default one";
  ostra_deinit();

  ostra::c_api::Manager moved(std::move(second));
  EXPECT_TRUE(moved.IsFeatureEnabled("Tools"));
  // A moved-from Manager still answers questions, with false, but meets a change with an
  // exception; assigning another Manager to it makes it usable again.
  EXPECT_FALSE(second.IsFeatureEnabled("Tools"));
  EXPECT_THROW(second.SetFeatureEnabled("Tools", true), std::invalid_argument);
  second = std::move(moved);
  EXPECT_TRUE(second.IsFeatureEnabled("Tools"));

  try {
    ostra::c_api::Manager::FromMemory("<Features>\n<Feature name=x/>", "", "", "");
    ADD_FAILURE() << "no InitError";
  } catch (const InitError& error) {
    EXPECT_EQ(error.code(), OSTRA_ERR_PARAM);
    EXPECT_EQ(error.line(), 2u);
    EXPECT_EQ(error.message(), "expected ' or \"");
  }
}

}  // namespace
