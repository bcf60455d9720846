// SplitTokens and its non-allocating twin ForEachToken.

#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "state/split_tokens.h"

namespace {

using Tokens = std::vector<std::string>;

struct SplitCase {
  const char* text;
  const char* separators;
  Tokens expected;
};

const SplitCase kSplitCases[] = {
    {"Tools/Ruler/Snap", "/", {"Tools", "Ruler", "Snap"}},
    {"/a//b/", "/", {"a", "b"}},
    {"", "/", {}},
    {"///", "/", {}},
    {"a b/z", "/", {"a b", "z"}},  // a blank is no separator for paths
    {"mac-all, win-all", ", ", {"mac-all", "win-all"}},
    {"mac-all,win-all", ", ", {"mac-all", "win-all"}},
    {" all ", ", ", {"all"}},
    {" , ,", ", ", {}},
    {"x;y\tz", ", ", {"x;y\tz"}},  // only ',' and ' ' separate
    {"A,,B  c", ", ", {"A", "B", "c"}},
};

TEST(SplitTokensTest, CutsAtEverySeparatorAndDropsEmptyTokens) {
  for (const SplitCase& c : kSplitCases) {
    SCOPED_TRACE(std::string("'") + c.text + "' at '" + c.separators + "'");
    Tokens tokens;
    ostra::SplitTokens(c.text, tokens, c.separators);
    EXPECT_EQ(tokens, c.expected);
  }
}

TEST(SplitTokensTest, AppendsToWhatTheListHeld) {
  // An entry is there before the call, so a SplitTokens that cleared its output would lose 'kept'.
  Tokens tokens{"kept"};
  ostra::SplitTokens("a/b", tokens, "/");
  EXPECT_EQ(tokens, (Tokens{"kept", "a", "b"}));
}

Tokens VisitAll(const std::string& text, const std::string& separators) {
  Tokens tokens;
  ostra::ForEachToken(text, separators, [&](std::string_view token) {
    // The view is copied into an owned string, so the list does not depend on how long the viewed
    // text lives.
    tokens.emplace_back(token);
    return true;
  });
  return tokens;
}

// The query walk visits path components with ForEachToken; it must see
// exactly what SplitTokens gives, for any mix of separators.
TEST(ForEachTokenTest, AgreesWithSplitTokensOnGeneratedPaths) {
  // The fixed seed and the standardised output of std::mt19937 give the same texts on each run, so
  // a failing round can be reproduced.
  std::mt19937 random(20261231);
  // Four of the nine characters are '/', which makes leading, trailing and doubled slashes
  // frequent.
  const std::string alphabet = "ab/ /,X//";
  for (int round = 0; round < 20000; ++round) {
    // The length runs from 0 to 11, so the empty text comes up too.
    std::string text(random() % 12, ' ');
    for (char& ch : text) ch = alphabet[random() % alphabet.size()];
    for (const char* separators : {"/", ", "}) {
      Tokens expected;
      ostra::SplitTokens(text, expected, separators);
      // ASSERT ends the test at the first mismatch, where EXPECT could report one for each of the
      // 40000 comparisons.
      ASSERT_EQ(VisitAll(text, separators), expected)
          << "text '" << text << "' separators '" << separators << "'";
    }
  }
}

TEST(ForEachTokenTest, StopsWhenTheVisitorSaysSo) {
  Tokens seen;
  const bool completed = ostra::ForEachToken("a/b/c", "/", [&](std::string_view token) {
    seen.emplace_back(token);
    // 'a' gives true and the walk goes on; 'b' is stored before the lambda gives false, so it is
    // seen and 'c' is not.
    return token != "b";
  });
  EXPECT_FALSE(completed);
  EXPECT_EQ(seen, (Tokens{"a", "b"}));
}

}  // namespace
