/*
 * Checks the source text written from declared feature paths, and the names a host uses for those
 * paths. XML texts are gathered into one DeclaredPaths, which WriteSource turns into text for the
 * language in the settings, along with the path each line belongs to. The tests search that text
 * instead of compiling it. NameOfPath needs only a path and settings, so it is first compared with
 * the definitions in the written text and then serves as the reference for PathNamer.
 */
#include "codegen/source_writers.h"

#include <gtest/gtest.h>

#include "codegen/declared_paths.h"

namespace ostra_features {
namespace {

// The documents are destroyed on return, so a DeclaredPaths that kept pointers into them would
// dangle in every caller.
DeclaredPaths PathsOf(const std::vector<std::string>& texts) {
  DeclaredPaths paths;
  std::vector<std::unique_ptr<Document>> documents;
  for (std::size_t i = 0; i < texts.size(); ++i) {
    documents.push_back(Document::FromText(texts[i], "doc" + std::to_string(i) + ".xml"));
    paths.AddDocument(*documents.back());
  }
  return paths;
}

const Language kLanguages[] = {Language::kCpp, Language::kC, Language::kPython,
                               Language::kTypeScript, Language::kJavaScript};

// The file depends on the paths and their facts, never on the order the
// documents list them in.
TEST(SourceWritersTest, DocumentOrderChangesNoByte) {
  const std::string forward =
      "<Features><Feature name='B' enabled='1'><Features><Feature name='Y'/>"
      "<Feature name='X'/></Features></Feature><Feature name='A'/></Features>";
  // Declares the same four paths as `forward` (A, B, B/X, B/Y), but names B/X by its full path
  // before B itself appears.
  const std::string backward =
      "<Features><Feature name='A'/><Feature name='B/X'/><Feature name='B' enabled='1'>"
      "<Features><Feature name='Y'/></Features></Feature></Features>";
  for (const Language language : kLanguages) {
    SCOPED_TRACE(static_cast<int>(language));
    WriterSettings settings;
    settings.language = language;
    const DeclaredPaths one = PathsOf({forward});
    const DeclaredPaths other = PathsOf({backward});
    ASSERT_TRUE(FindNamingProblems(one, settings).empty());
    ASSERT_TRUE(FindNamingProblems(other, settings).empty());
    const std::string text = WriteSource(one, settings).text;
    EXPECT_EQ(text, WriteSource(other, settings).text);
    // The closing quote keeps "B" from matching inside "B/X", so these compare the places of whole
    // paths.
    EXPECT_LT(text.find("\"A\""), text.find("\"B\""));
    EXPECT_LT(text.find("\"B/X\""), text.find("\"B/Y\""));
  }
}

// Text from a document reaches a comment only in a form that cannot end
// the comment, continue it onto the next line, or hide in a terminal.
TEST(SourceWritersTest, PropertyValuesStayInsideTheirComment) {
  // Each value is a different hazard: a block comment's end, a trailing backslash, the trigraph
  // for a backslash, a line feed, U+2028, which JavaScript can take as a line end, and a terminal
  // escape sequence. The literal for c is split so that this source holds no trigraph itself.
  const DeclaredPaths paths =
      PathsOf({"<Features><Feature name='P'><Properties>"
               "<Property name='a' value='x */ y'/><Property name='b' value='end\\'/>"
               "<Property name='c' value='?"
               "?/'/><Property name='d' value='one&#10;two'/>"
               "<Property name='e' value='&#x2028;'/><Property name='f' value='&#x1b;[2J'/>"
               "</Properties></Feature></Features>"});
  for (const Language language : kLanguages) {
    SCOPED_TRACE(static_cast<int>(language));
    WriterSettings settings;
    settings.language = language;
    const GeneratedSource source = WriteSource(paths, settings);
    std::size_t comment = 0;
    std::size_t lineStart = 0;
    // pathOfLine runs parallel to the lines of the text, so the index i and lineStart must advance
    // together, even for lines that are skipped below.
    for (std::size_t i = 0; i < source.pathOfLine.size(); ++i) {
      const std::size_t end = source.text.find('\n', lineStart);
      const std::string line = source.text.substr(lineStart, end - lineStart);
      lineStart = end + 1;
      if (line.find("a=") == std::string::npos) continue;
      ++comment;
      SCOPED_TRACE(line);
      EXPECT_EQ(line.find("*/"), language == Language::kC ? line.size() - 2 : std::string::npos);
      EXPECT_EQ(line.find("??"), std::string::npos);
      // A backslash at the end of a // comment would splice the next line, the definition, into
      // the comment in C++.
      EXPECT_NE(line.back(), '\\');
      EXPECT_EQ(line.find('\x1b'), std::string::npos);
      EXPECT_EQ(line.find("\xe2\x80\xa8"), std::string::npos);
      EXPECT_EQ(source.pathOfLine[i], "P");
    }
    // Without this count, a text that held no such comment would pass with nothing checked.
    EXPECT_EQ(comment, 1u);
  }
}

// The name a host writes for a path is the one the file defines for it.
TEST(SourceWritersTest, NameOfPathIsTheNameTheFileDefines) {
  struct Case {
    Language language;
    const char* prefix;  // null: the language's default
    const char* path;
    const char* name;
    const char* definition;  // how the file defines it
  };
  // In C++ the last component becomes a k-constant and those before it become namespaces, while
  // the flat languages join all words with underscores. A component that cannot become a name
  // leaves the whole path without one, hence the empty name for the last case.
  const Case cases[] = {
      {Language::kCpp, nullptr, "Tools", "feature_paths::kTools", "constexpr char kTools[]"},
      {Language::kCpp, nullptr, "Tools/HTTPServer.v2", "feature_paths::Tools::kHTTPServerV2",
       "namespace Tools {\n// off by default; no rule switches it; no properties\n"
       "constexpr char kHTTPServerV2[]"},
      {Language::kC, nullptr, "Tools/quick-search", "OSTRA_FEATURE_TOOLS_QUICK_SEARCH",
       "#define OSTRA_FEATURE_TOOLS_QUICK_SEARCH \"Tools/quick-search\""},
      {Language::kC, "APP_", "Tools", "APP_TOOLS", "#define APP_TOOLS \"Tools\""},
      {Language::kPython, nullptr, "Tools/quick-search", "TOOLS_QUICK_SEARCH",
       "TOOLS_QUICK_SEARCH = \"Tools/quick-search\""},
      {Language::kTypeScript, nullptr, "Tools", "TOOLS", "export const TOOLS = \"Tools\";"},
      {Language::kCpp, nullptr, "Caf\xc3\xa9/Menu", "", nullptr},
  };
  const DeclaredPaths paths = PathsOf(
      {"<Features><Feature name='Tools' enabled='1'><Features><Feature name='HTTPServer.v2'/>"
       "<Feature name='quick-search'/></Features></Feature></Features>"});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    WriterSettings settings;
    settings.language = c.language;
    if (c.prefix != nullptr) {
      settings.prefix = c.prefix;
      // The prefix is set together with its flag, which marks it as chosen rather than the
      // language's default.
      settings.prefixGiven = true;
    }
    EXPECT_EQ(NameOfPath(c.path, settings), c.name);
    // That path is not in the document either, so there is no definition to look for.
    if (c.definition == nullptr) continue;
    EXPECT_NE(WriteSource(paths, settings).text.find(c.definition), std::string::npos);
  }
}

// PathNamer gives NameOfPath's names, with components met again and again
// across paths, and after a component that gives none.
TEST(SourceWritersTest, PathNamerNamesAsNameOfPath) {
  // The order matters because one namer sees them all: "Menu" follows a path that failed before
  // reaching it, and "Tools/Ruler" returns after "Tools/+/Ruler" failed in the middle. The empty
  // path and "/" have no components at all.
  const char* const paths[] = {"Tools",
                               "Tools/HTTPServer.v2",
                               "Tools/quick-search",
                               "Caf\xc3\xa9/Menu",
                               "Menu",
                               "Caf\xc3\xa9",
                               "/Tools//Ruler/",
                               "Tools/Ruler/Tools",
                               "a-b/Tools_x",
                               "9lives/Tools",
                               "",
                               "/",
                               "Tools/+/Ruler",
                               "Tools/Ruler"};
  WriterSettings cpp;
  // PathNamer takes no settings, so its C++ names are compared with those given without an outer
  // namespace.
  cpp.cppNamespace.clear();
  WriterSettings flat;
  flat.language = Language::kPython;
  PathNamer namer;
  // In the second round the namer has already met each component, so an answer that changed with
  // what it saw earlier would show here.
  for (int round = 0; round < 2; ++round) {
    for (const char* path : paths) {
      SCOPED_TRACE(path);
      const GeneratedPathNames names = namer.NamesOf(path);
      EXPECT_EQ(names.cpp, NameOfPath(path, cpp));
      EXPECT_EQ(names.flat, NameOfPath(path, flat));
    }
  }
}

}  // namespace
}  // namespace ostra_features
