/*
 * Checks how one component of a feature path becomes an identifier. WordsOf splits the component
 * into words or gives a problem, and PascalCase and UpperSnakeCase join the same words into the
 * two spellings. PathComponents is the step before, cutting a whole path into components.
 */
#include "codegen/generated_names.h"

#include <gtest/gtest.h>

namespace ostra_features {
namespace {

TEST(GeneratedNamesTest, ComponentsBecomeWordsAndNames) {
  struct Case {
    const char* component;
    std::vector<std::string> words;
    const char* pascal;
    const char* snake;
  };
  // A run of capitals ends before the capital that starts a lowercase word, so "HTTPServer.v2"
  // splits into HTTP and Server, the dot separates v2, and the joined forms are HTTPServerV2 and
  // HTTP_SERVER_V2. Digits stay with their word, as in Level2 and 3D.
  const Case cases[] = {
      {"Ruler", {"Ruler"}, "Ruler", "RULER"},
      {"QuickSearch", {"Quick", "Search"}, "QuickSearch", "QUICK_SEARCH"},
      {"quick-search", {"quick", "search"}, "QuickSearch", "QUICK_SEARCH"},
      {"quick_search", {"quick", "search"}, "QuickSearch", "QUICK_SEARCH"},
      {"Quick Search ", {"Quick", "Search"}, "QuickSearch", "QUICK_SEARCH"},
      {"HTTPServer", {"HTTP", "Server"}, "HTTPServer", "HTTP_SERVER"},
      {"HttpServer", {"Http", "Server"}, "HttpServer", "HTTP_SERVER"},
      {"HTTPServer.v2", {"HTTP", "Server", "v2"}, "HTTPServerV2", "HTTP_SERVER_V2"},
      {"Level2Map", {"Level2", "Map"}, "Level2Map", "LEVEL2_MAP"},
      {"3DView", {"3D", "View"}, "3DView", "3D_VIEW"},
      {"iOS", {"i", "OS"}, "IOS", "I_OS"},
      {"PDF", {"PDF"}, "PDF", "PDF"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.component);
    const ComponentWords words = WordsOf(c.component);
    EXPECT_EQ(words.problem, "");
    EXPECT_EQ(words.words, c.words);
    EXPECT_EQ(PascalCase(words.words), c.pascal);
    EXPECT_EQ(UpperSnakeCase(words.words), c.snake);
  }
}

TEST(GeneratedNamesTest, ComponentsThatCannotBecomeNamesSayWhy) {
  struct Case {
    const char* component;
    const char* problem;
  };
  const Case cases[] = {
      {"Caf\xc3\xa9", "its character '\xc3\xa9' is not an ASCII letter"},
      {"C++", "its character '+' is not"},
      {"A&B", "its character '&' is not"},
      {"---", "it holds no letter or digit"},
      {" ", "it holds no letter or digit"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.component);
    const ComponentWords words = WordsOf(c.component);
    // One bad character rejects the whole component: "C++" does not fall back to the word "C".
    EXPECT_TRUE(words.words.empty());
    EXPECT_NE(words.problem.find(c.problem), std::string::npos) << words.problem;
  }
}

TEST(GeneratedNamesTest, ComponentsAreThoseTheQueriesSee) {
  EXPECT_EQ(PathComponents("Tools/Ruler"), (std::vector<std::string>{"Tools", "Ruler"}));
  // Leading, doubled and trailing slashes yield no empty components.
  EXPECT_EQ(PathComponents("/Tools//Ruler/"), (std::vector<std::string>{"Tools", "Ruler"}));
  EXPECT_TRUE(PathComponents("//").empty());
}

}  // namespace
}  // namespace ostra_features
