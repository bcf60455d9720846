// The contexts file: its lists, comments and mistakes, each at its line.

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "model/contexts_file.h"

namespace {

// Feeds short texts to ParseContexts and checks the three lists it returns or the
// ContextsFileError it throws. Texts that must be refused carry their mistake on the second line,
// so a parser that always reported the first line would fail. ADD_FAILURE is reached only when
// such a text is accepted.
TEST(ContextsFile, ReadsListsCommentsAndTheEmptyValue) {
  const ostra_features::DeclaredContexts contexts = ostra_features::ParseContexts(
      "# shipped hosts\n"
      "platforms = win32, win64 ,mac64\n"
      "\n"
      "  languages=en_US   # more later\n"
      "licensing = pro, ''\r\n",
      "hosts");
  using List = std::vector<std::string>;
  EXPECT_EQ(contexts.platforms, (List{"win32", "win64", "mac64"}));
  EXPECT_EQ(contexts.languages, (List{"en_US"}));
  // Two quotes with nothing between them stand for the empty string, and the '\r' before the line
  // break is not part of the value.
  EXPECT_EQ(contexts.licensings, (List{"pro", ""}));
}

TEST(ContextsFile, DropsAByteOrderMark) {
  // The escape \xBF ends at the 'p' because that is no hex digit; a key starting with a letter
  // from a to f would be read into it.
  const ostra_features::DeclaredContexts contexts =
      ostra_features::ParseContexts("\xEF\xBB\xBFplatforms = win64\nlanguages = en_US\n", "hosts");
  EXPECT_EQ(contexts.platforms, std::vector<std::string>{"win64"});
  EXPECT_EQ(contexts.languages, std::vector<std::string>{"en_US"});
}

TEST(ContextsFile, NamesTheLineOfAMistake) {
  // The first text has a key that is not known, the second a line without '='.
  for (const char* text : {"platforms = a\nlanguage = en_US\n", "platforms = a\nwin64\n"}) {
    SCOPED_TRACE(text);
    try {
      ostra_features::ParseContexts(text, "hosts");
      ADD_FAILURE() << "accepted";
    } catch (const ostra_features::ContextsFileError& error) {
      EXPECT_EQ(error.source, "hosts");
      EXPECT_EQ(error.line, 2u);
    }
  }
}

TEST(ContextsFile, ReportsListsWrittenInAnotherSyntaxAtTheirLine) {
  // The last row shows that 'licensing' and 'licensings' name one list; the message uses the
  // spelling of the repeat.
  const struct {
    const char* text;
    const char* message;  // a part of the message
  } cases[] = {
      {"languages = en_US\nplatforms = \"win64\", \"mac64\"\n",
       "values are written without quotes: platforms = win64, mac64"},
      {"languages = en_US\nplatforms = 'win64'\n",
       "values are written without quotes: platforms = win64"},
      {"languages = en_US\nplatforms = [win64, mac64]\n",
       "a list is written without brackets: platforms = win64, mac64"},
      {"languages = en_US\nplatforms = win64; mac64\n",
       "values are separated by commas: platforms = win64, mac64"},
      {"platforms = win64\nplatforms = mac64\n", "'platforms' is given again (first at line 1)"},
      {"licensings = pro\nlicensing = home\n", "'licensing' is given again (first at line 1)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    try {
      ostra_features::ParseContexts(c.text, "hosts");
      ADD_FAILURE() << "accepted";
    } catch (const ostra_features::ContextsFileError& error) {
      EXPECT_EQ(error.line, 2u);
      EXPECT_NE(error.message.find(c.message), std::string::npos) << error.message;
    }
  }
}

}  // namespace
