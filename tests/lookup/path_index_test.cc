// The shortcuts that make queries and loading fast give exactly the answers
// of the plain operations they stand in for.

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "lookup/feature_path.h"
#include "lookup/path_scan.h"
#include "lookup/token_cursor.h"
#include "state/feature_decision.h"
#include "state/feature_manager_impl.h"
#include "state/split_tokens.h"
#include "support/index_agreement.h"

namespace {

std::string RandomText(std::mt19937& random, const std::string& alphabet, std::size_t maxLength) {
  std::string text(random() % (maxLength + 1), ' ');
  for (char& c : text) c = alphabet[random() % alphabet.size()];
  return text;
}

// The cursor that cuts paths into components finds the tokens SplitTokens
// finds with the same one separator, in texts long enough for its
// eight-byte search to find separators in every position of a word, in
// the last word and in a text's last few bytes.
TEST(CharTokenCursorTest, GivesTheTokensOfSplitTokens) {
  std::mt19937 random(20261231);
  const std::string alphabet = "ab/ /,X//";
  for (int round = 0; round < 20000; ++round) {
    const std::string text = RandomText(random, alphabet, 40);
    for (const char separator : {'/', ',', ' '}) {
      std::vector<std::string> expected;
      ostra::SplitTokens(text, expected, std::string(1, separator));
      std::vector<std::string> found;
      ostra::CharTokenCursor tokens(text, separator);
      std::string_view token;
      while (tokens.Next(token)) found.emplace_back(token);
      ASSERT_EQ(found, expected) << "text '" << text << "' separator '" << separator << "'";
    }
  }
}

// An ancestor behind doubled '/' is compared with a stored path through its
// joined form, without building it: equal exactly when the built string is,
// including bytes above 0x7F and stored paths that are prefixes of it or
// go on past it.
TEST(JoinedFormTest, ComparesEqualAsTheBuiltString) {
  std::mt19937 random(5);
  const std::string alphabet = "ab/\x80.";
  for (int round = 0; round < 50000; ++round) {
    const std::string raw = RandomText(random, alphabet, 8);
    const std::string joined = ostra::JoinedForm(raw);
    // Stored paths near the joined form as well as unrelated ones.
    std::string stored = round % 2 == 0 ? RandomText(random, alphabet, 6) : joined;
    if (round % 4 == 1 && !stored.empty()) stored.pop_back();
    if (round % 4 == 3) stored += alphabet[random() % alphabet.size()];
    SCOPED_TRACE("stored '" + stored + "' raw '" + raw + "'");
    ASSERT_EQ(ostra::EqualsJoinedForm(stored, raw), stored == joined);
  }
}

TEST(JoinedFormTest, JoinsTheNonEmptyComponents) {
  EXPECT_EQ(ostra::JoinedForm("//a//b/"), "a/b");
  EXPECT_EQ(ostra::JoinedForm("a/b"), "a/b");
  EXPECT_EQ(ostra::JoinedForm("///"), "");
  EXPECT_EQ(ostra::JoinedForm(" a / b"), " a / b");
}

// An ancestor behind leading or doubled '/' is hashed from its components
// and compared through its joined form; at every length, past several
// hash blocks, it finds the stored ancestor as the plain path does.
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

// Every ancestor the scan of a path yields hashes as its stored form, the
// components joined with single '/', whether the scan went on from the
// shorter ancestor's blocks or joined the components behind a gap; paths
// run past several 16-byte blocks, with gaps and block ends falling
// anywhere.
TEST(PathScanTest, AncestorsHashAsTheirJoinedForm) {
  std::mt19937 random(7);
  const std::string alphabet = "abcdefgh//";
  for (int round = 0; round < 20000; ++round) {
    const std::string path = RandomText(random, alphabet, 60);
    SCOPED_TRACE("path '" + path + "'");
    const ostra::PathScan scan(path);
    EXPECT_EQ(scan.Own().hash, ostra::HashOfPath(path));
    std::vector<std::string> components;
    ostra::SplitTokens(path, components, "/");
    std::string expected;
    std::size_t visited = 0;
    scan.ForEachAncestor([&](const ostra::HashedPath& ancestor) {
      if (visited != 0) expected += '/';
      expected += components[visited++];
      EXPECT_EQ(ancestor.ToString(), expected);
      EXPECT_EQ(ancestor.hash, ostra::HashOfPath(expected));
      return true;
    });
    EXPECT_EQ(visited, components.empty() ? 0 : components.size() - 1);
    if (HasFailure()) return;
  }
}

// The query rules answered with the ordered containers and SplitTokens
// alone, the plain operations that the hashed look-ups stand in for.
ostra::FeatureDecision PlainDecision(const ostra::FeatureManagerImpl& manager,
                                     const std::string& path, bool suppressing) {
  const auto& alwaysOn = manager.always_on_features();
  const auto& suppressible = manager.suppressible_features();
  const auto& states = manager.feature_states();
  if (manager.no_configuration()) return {true, ostra::DecisionLayer::kNoConfiguration, path};
  if (alwaysOn.count(path) != 0) return {true, ostra::DecisionLayer::kAlwaysOn, path};
  if (suppressing && suppressible.count(path) != 0) {
    return {false, ostra::DecisionLayer::kSuppressed, path};
  }
  std::vector<std::string> components;
  ostra::SplitTokens(path, components, "/");
  std::string prefix;
  for (std::size_t k = 0; k + 1 < components.size(); ++k) {
    prefix += components[k];
    if (alwaysOn.count(prefix) == 0) {
      if (suppressing && suppressible.count(prefix) != 0) {
        return {false, ostra::DecisionLayer::kAncestorSuppressed, prefix};
      }
      const auto state = states.find(prefix);
      if (state != states.end() && !state->second) {
        return {false, ostra::DecisionLayer::kAncestorDisabled, prefix};
      }
    }
    prefix += '/';
  }
  const auto own = states.find(path);
  if (own == states.end()) return {false, ostra::DecisionLayer::kNoState, path};
  return {own->second, ostra::DecisionLayer::kOwnState, path};
}

void ExpectPlainAnswer(const ostra::FeatureManagerImpl& manager, const std::string& path,
                       bool suppressing) {
  SCOPED_TRACE("path '" + path + "'");
  const ostra::FeatureDecision plain = PlainDecision(manager, path, suppressing);
  const ostra::FeatureDecision fast = manager.ExplainFeature(path);
  EXPECT_EQ(fast.enabled, plain.enabled);
  EXPECT_EQ(fast.layer, plain.layer);
  EXPECT_EQ(fast.decidingPath, plain.decidingPath);
  EXPECT_EQ(manager.IsFeatureEnabled(path), plain.enabled);
}

// A manager with option bit 0 as given, holding nothing from a document.
std::unique_ptr<ostra::FeatureManagerImpl> EmptyManager(bool suppressing) {
  std::istringstream config("<Features/>");
  return std::make_unique<ostra::FeatureManagerImpl>(config, "", "", "", suppressing ? 1 : 0);
}

// Stored and queried paths of every shape: the hashed look-ups find what the
// ordered ones find, for ancestors joined from paths with leading, trailing
// and doubled '/' as well as for paths held exactly as written.
TEST(HashedLookupTest, AnswersAsThePlainLookUpsForEveryPathShape) {
  const std::string longName(300, 'n');
  const std::pair<std::string, bool> stored[] = {
      {"a/b/c", true},
      {"a/b", false},
      {"x", false},
      {"/a//b", true},
      {"a/", true},
      {"", true},
      {"/", false},
      {longName + "/" + longName + "/leaf", true},
      {longName + "/" + longName, false},
      {longName + "/open/leaf", true},
      // Many ancestors deep.
      {"1/2/3/4/5/6/7/8/9/10/11/12", true},
      {"1/2/3/4/5/6/7/8/9/10", false},
      {"1/2/3/4/5/6/7/8", false},
  };
  std::vector<std::string> queries = {
      "",
      "/",
      "//",
      "a",
      "a/",
      "/a",
      "a//b",
      "/a//b",
      "a/b",
      "a/b/c",
      "/a/b/c",
      "a//b//c",
      "a/b/c/",
      "x/y",
      "//x//y//",
      "a/open",
      "a /b/c",
      longName,
      longName + "/" + longName + "/leaf",
      "/" + longName + "//" + longName + "/leaf/",
      longName + "//" + longName,
      longName + "/open/leaf",
      "//" + longName + "//open//leaf",
      "1/2/3/4/5/6/7",
      "1/2/3/4/5/6/7/8",
      "1/2/3/4/5/6/7/8/9",
      "1/2/3/4/5/6/7/8/9/10",
      "1/2/3/4/5/6/7/8/9/10/11/12",
      "1/2/3/4/5/6/7/8/9/10/11/12/13",
      "/1/2/3/4/5/6/7//8/9/10/11/12/",
  };
  const ostra::FeatureManagerImpl builtIn;
  for (const auto* list : {&builtIn.always_on_features(), &builtIn.suppressible_features()}) {
    for (const std::string& path : *list) {
      queries.push_back(path);
      queries.push_back(path + "/Child");
      queries.push_back("/" + path + "//Child");
    }
  }
  for (const bool suppressing : {false, true}) {
    SCOPED_TRACE(suppressing ? "option bit 0 set" : "option bit 0 clear");
    const auto manager = EmptyManager(suppressing);
    for (const auto& [path, enabled] : stored) manager->SetFeatureEnabled(path, enabled);
    for (const std::string& path : queries) ExpectPlainAnswer(*manager, path, suppressing);
    // Enabled again, so that the deeper ancestors are reached too.
    manager->SetFeatureEnabled("1/2/3/4/5/6/7/8/9", true);
    // Below the built-in paths too, so that the lists decide against stored states.
    for (const std::string& path : manager->suppressible_features()) {
      manager->SetFeatureEnabled(path + "/Child", true);
    }
    EXPECT_TRUE(ostra_test::IndexAgreesWithMembers(*manager));
    for (const std::string& path : queries) ExpectPlainAnswer(*manager, path, suppressing);
  }
}

// Random updates and queries over a small alphabet, so that paths collide,
// nest and repeat separators often.
TEST(HashedLookupTest, AnswersAsThePlainLookUpsAfterRandomUpdates) {
  std::mt19937 random(11);
  const std::string alphabet = "ab/\x80";
  for (const bool suppressing : {false, true}) {
    const auto manager = EmptyManager(suppressing);
    for (int round = 0; round < 20000; ++round) {
      const std::string path = RandomText(random, alphabet, 9);
      if (round % 3 == 0) {
        manager->SetFeatureEnabled(path, random() % 2 == 0);
      } else {
        ExpectPlainAnswer(*manager, path, suppressing);
      }
      if (HasFailure()) return;
    }
    EXPECT_TRUE(ostra_test::IndexAgreesWithMembers(*manager));
  }
}

}  // namespace
