// The shape of the built-in feature lists.

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "state/builtin_feature_lists.h"
#include "state/feature_manager_impl.h"
#include "state/split_tokens.h"

namespace {

// Null entries are skipped, so the result can be shorter than `count`; repeated paths stay in,
// which the uniqueness checks below rely on.
std::vector<std::string> Entries(const char* const* table, std::size_t count) {
  std::vector<std::string> entries;
  for (std::size_t i = 0; i < count; ++i) {
    if (table[i] != nullptr) entries.emplace_back(table[i]);
  }
  return entries;
}

std::vector<std::string> AlwaysOn() {
  return Entries(ostra::kAlwaysOnFeaturePaths, ostra::kAlwaysOnFeaturePathCount);
}
std::vector<std::string> Suppressible() {
  return Entries(ostra::kSuppressibleFeaturePaths, ostra::kSuppressibleFeaturePathCount);
}

// Counts the non-empty components: 'A/B' has 2 levels, an empty path 0.
std::size_t Levels(const std::string& path) {
  std::vector<std::string> components;
  ostra::SplitTokens(path, components, "/");
  return components.size();
}

// The ancestors of `path` that `list` does not hold.
std::vector<std::string> MissingAncestors(const std::string& path,
                                          const std::set<std::string>& list) {
  std::vector<std::string> components, missing;
  ostra::SplitTokens(path, components, "/");
  std::string ancestor;
  // For 'A/B/C' the prefix grows to 'A' and then 'A/B'; the bound leaves the full path out. Adding
  // 1 to k, not subtracting it from size(), keeps an empty path from wrapping round to a huge
  // bound.
  for (std::size_t k = 0; k + 1 < components.size(); ++k) {
    ancestor += (k == 0 ? "" : "/") + components[k];
    if (list.count(ancestor) == 0) missing.push_back(ancestor);
  }
  return missing;
}

TEST(BuiltInListsTest, EntriesAreUniqueDisjointAndLoadedIntoTheManager) {
  const std::vector<std::string> alwaysOn = AlwaysOn();
  const std::vector<std::string> suppressible = Suppressible();
  const std::set<std::string> alwaysOnSet(alwaysOn.begin(), alwaysOn.end());
  const std::set<std::string> suppressibleSet(suppressible.begin(), suppressible.end());
  // A set drops repeats, so equal sizes mean that no path occurs twice.
  EXPECT_EQ(alwaysOnSet.size(), alwaysOn.size()) << "duplicate always-on path";
  EXPECT_EQ(suppressibleSet.size(), suppressible.size()) << "duplicate suppressible path";
  for (const std::string& path : suppressible) {
    EXPECT_EQ(alwaysOnSet.count(path), 0u) << path << " is on both lists";
  }

  // A manager built without a document holds the built-in lists; comparing sets leaves the order
  // of loading out of the check.
  const ostra::FeatureManagerImpl manager;
  EXPECT_EQ(std::set<std::string>(manager.always_on_features().begin(),
                                  manager.always_on_features().end()),
            alwaysOnSet);
  EXPECT_EQ(std::set<std::string>(manager.suppressible_features().begin(),
                                  manager.suppressible_features().end()),
            suppressibleSet);
}

#if OSTRA_BUNDLED_FEATURE_LISTS
TEST(BuiltInListsTest, BundledListsHaveTheProductShape) {
  const std::vector<std::string> alwaysOn = AlwaysOn();
  const std::set<std::string> alwaysOnSet(alwaysOn.begin(), alwaysOn.end());
  // These are raw table sizes, null entries included. The level counts below add up to the same 54
  // (22 + 26 + 6), so a null entry would make one of them fall short.
  ASSERT_EQ(ostra::kAlwaysOnFeaturePathCount, 54u);
  ASSERT_EQ(ostra::kSuppressibleFeaturePathCount, 4u);

  // Indexed by level, with slot 0 unused; the range check before the increment keeps the index
  // within 1 to 3.
  std::size_t byLevels[4] = {};
  std::vector<std::string> twoLevelWithoutParent, threeLevelWithoutMiddle;
  for (const std::string& path : alwaysOn) {
    const std::size_t levels = Levels(path);
    ASSERT_TRUE(levels >= 1 && levels <= 3) << path;
    ++byLevels[levels];
    const std::vector<std::string> missing = MissingAncestors(path, alwaysOnSet);
    if (missing.empty()) continue;
    if (levels == 2) twoLevelWithoutParent.push_back(path);
    // One missing ancestor of two levels means that for 'A/B/C' the list has 'A' but not 'A/B'.
    if (levels == 3 && missing.size() == 1 && Levels(missing[0]) == 2) {
      threeLevelWithoutMiddle.push_back(path);
    }
    // A one-level path has no ancestors and never gets here; a three-level path with both
    // ancestors absent fails.
    EXPECT_TRUE(levels == 2 || (levels == 3 && missing.size() == 1)) << path;
  }
  EXPECT_EQ(byLevels[1], 22u);
  EXPECT_EQ(byLevels[2], 26u);
  EXPECT_EQ(byLevels[3], 6u);
  EXPECT_EQ(twoLevelWithoutParent.size(), 6u);
  EXPECT_EQ(threeLevelWithoutMiddle.size(), 1u);

  std::size_t suppressibleByLevels[3] = {};
  const std::vector<std::string> suppressible = Suppressible();
  const std::set<std::string> suppressibleSet(suppressible.begin(), suppressible.end());
  for (const std::string& path : suppressible) {
    const std::size_t levels = Levels(path);
    ASSERT_TRUE(levels == 1 || levels == 2) << path;
    ++suppressibleByLevels[levels];
    if (levels == 2) {
      // With two levels, the text before the first '/' is the parent: 'HelpCenter/OnlineTutorials'
      // gives 'HelpCenter'. It must be always on, so only the child can be suppressed.
      const std::string parent = path.substr(0, path.find('/'));
      EXPECT_EQ(suppressibleSet.count(parent), 0u) << path;
      EXPECT_EQ(alwaysOnSet.count(parent), 1u) << path;
    }
  }
  EXPECT_EQ(suppressibleByLevels[1], 2u);
  EXPECT_EQ(suppressibleByLevels[2], 2u);
}
#endif

}  // namespace
