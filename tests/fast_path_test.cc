// The shortcuts that make queries and loading fast give exactly the answers
// of the plain operations they stand in for.

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "state/feature_manager_impl.h"
#include "state/feature_path.h"

namespace {

std::string RandomText(std::mt19937& random, const std::string& alphabet, std::size_t maxLength) {
  std::string text(random() % (maxLength + 1), ' ');
  for (char& c : text) c = alphabet[random() % alphabet.size()];
  return text;
}

int Sign(int value) { return (value > 0) - (value < 0); }

// Comparing a stored path with the joined components of a raw path orders
// them as comparing it with the joined string would, including bytes above
// 0x7F and keys that are prefixes of one another.
TEST(JoinedComponentsTest, OrdersAsTheJoinedString) {
  std::mt19937 random(5);
  const std::string alphabet = "ab/\x80.";
  const ostra::FeaturePathLess less;
  for (int round = 0; round < 50000; ++round) {
    const std::string raw = RandomText(random, alphabet, 8);
    const ostra::JoinedComponents joined{raw};
    const std::string joinedString = ostra::JoinedString(joined);
    // Keys near the joined form as well as unrelated ones.
    std::string key = round % 2 == 0 ? RandomText(random, alphabet, 6) : joinedString;
    if (round % 4 == 1 && !key.empty()) key.pop_back();
    if (round % 4 == 3) key += alphabet[random() % alphabet.size()];
    SCOPED_TRACE("key '" + key + "' raw '" + raw + "'");
    ASSERT_EQ(ostra::internal::CompareWithJoined(key, joined),
              Sign(std::string_view(key).compare(joinedString)));
    ASSERT_EQ(less(key, joined), key < joinedString);
    ASSERT_EQ(less(joined, key), joinedString < key);
  }
}

TEST(JoinedComponentsTest, JoinsTheNonEmptyComponents) {
  EXPECT_EQ(ostra::JoinedString({"//a//b/"}), "a/b");
  EXPECT_EQ(ostra::JoinedString({"a/b"}), "a/b");
  EXPECT_EQ(ostra::JoinedString({"///"}), "");
  EXPECT_EQ(ostra::JoinedString({" a / b"}), " a / b");
}

// Queries join the ancestors of paths with doubled '/' on the stack, and
// fall back to comparing the raw slice once an ancestor is too long for
// that; both find the stored ancestor.
TEST(AncestorWalkTest, FindsAncestorsOfEveryLengthBehindDoubledSeparators) {
  for (const std::size_t length : {10u, 253u, 254u, 255u, 256u, 1000u}) {
    const std::string name(length, 'n');
    const std::string ancestor = "a/" + name;
    SCOPED_TRACE(length);
    ostra::FeatureManagerImpl manager;
    manager.SetFeatureEnabled(ancestor + "/b", true);
    manager.SetFeatureEnabled(ancestor, false);
    for (const std::string& path :
         {ancestor + "/b/c", "/a//" + name + "///b//c", "a//" + name + "/b/c"}) {
      SCOPED_TRACE(path);
      const ostra::FeatureDecision decision = manager.ExplainFeature(path);
      EXPECT_FALSE(decision.enabled);
      EXPECT_EQ(decision.layer, ostra::DecisionLayer::kAncestorDisabled);
      EXPECT_EQ(decision.decidingPath, ancestor);
    }
    manager.SetFeatureEnabled(ancestor, true);
    EXPECT_TRUE(manager.IsFeatureEnabled(ancestor + "/b"));
    EXPECT_EQ(manager.ExplainFeature("a//" + name + "//b").layer, ostra::DecisionLayer::kNoState);
  }
}

}  // namespace
