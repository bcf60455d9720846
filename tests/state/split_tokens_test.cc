// SplitTokens, the token splitting of paths and condition lists.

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
    // Quotes around both strings make blanks and empty texts visible in a failure message.
    SCOPED_TRACE(std::string("'") + c.text + "' at '" + c.separators + "'");
    Tokens tokens;
    // The separators are a set of characters, not one string: at ', ' the text 'A,,B  c' is cut at
    // both commas and both blanks, and the empty tokens between them are dropped.
    ostra::SplitTokens(c.text, tokens, c.separators);
    EXPECT_EQ(tokens, c.expected);
  }
}

TEST(SplitTokensTest, AppendsToWhatTheListHeld) {
  Tokens tokens{"kept"};
  ostra::SplitTokens("a/b", tokens, "/");
  // The parentheses keep EXPECT_EQ from reading the commas inside the braces as argument
  // separators.
  EXPECT_EQ(tokens, (Tokens{"kept", "a", "b"}));
}

}  // namespace
