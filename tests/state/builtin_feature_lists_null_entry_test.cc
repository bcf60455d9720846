// Built-in tables with null and repeated entries, linked in place of the
// generated ones: loading skips a null entry, goes on after it, and keeps one
// copy of a repeated path.

#include <set>
#include <string>

#include <gtest/gtest.h>

#include "ostra/feature_manager.h"
#include "state/builtin_feature_lists.h"
#include "state/feature_manager_impl.h"

namespace ostra {

const char* const kAlwaysOnFeaturePaths[] = {nullptr, "First", nullptr, "Second", "First"};
const std::size_t kAlwaysOnFeaturePathCount = 5;
const char* const kSuppressibleFeaturePaths[] = {"Quiet", nullptr, nullptr, "Quiet/Loud"};
const std::size_t kSuppressibleFeaturePathCount = 4;

}  // namespace ostra

namespace {

using Paths = std::set<std::string>;

TEST(NullEntryTest, NullEntriesAreSkippedAndLoadingGoesOn) {
  const ostra::FeatureManagerImpl manager;
  EXPECT_EQ(Paths(manager.always_on_features().begin(), manager.always_on_features().end()),
            (Paths{"First", "Second"}));
  EXPECT_EQ(Paths(manager.suppressible_features().begin(), manager.suppressible_features().end()),
            (Paths{"Quiet", "Quiet/Loud"}));
}

TEST(NullEntryTest, TheProcessManagerUsesTheTables) {
  ostra::IFeatureManager* manager = ostra::GetFeatureManager();
  EXPECT_TRUE(manager->IsFeatureEnabled("Second"));
  EXPECT_FALSE(manager->IsFeatureEnabled("Third"));
  ostra::DeinitFeatureManager();
}

}  // namespace
