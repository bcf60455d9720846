// The maps of src/ and of the tool in docs/design.md name every file there,
// so that a newcomer finds each one described, and the tool's map names no
// file that has moved away.

#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

std::string ReadPage(const char* path) {
  std::ifstream in(path);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::vector<std::string> ListOf(const char* commaList) {
  std::vector<std::string> items;
  std::istringstream list(commaList);
  std::string item;
  while (std::getline(list, item, ',')) items.push_back(item);
  return items;
}

bool InBackquotes(const std::string& page, const std::string& text) {
  return page.find('`' + text + '`') != std::string::npos;
}

// A file counts as named when the page writes its name, or its path from
// the source tree's top, in backquotes.
TEST(DesignPage, MapNamesEveryFileOfSrc) {
  const std::string page = ReadPage(OSTRA_DESIGN_DOC);
  ASSERT_FALSE(page.empty()) << "cannot read " << OSTRA_DESIGN_DOC;
  ASSERT_FALSE(std::string(OSTRA_SOURCE_FILES).empty()) << "no source files handed to the test";
  for (const std::string& path : ListOf(OSTRA_SOURCE_FILES)) {
    const std::string name = path.substr(path.rfind('/') + 1);
    EXPECT_TRUE(InBackquotes(page, name) || InBackquotes(page, path))
        << path << " is not on the map of src/ in docs/design.md";
  }
}

// The tool's files are named by their path in the tool ("check/lint.h"),
// the room included: bare names such as input.h would say nothing.
TEST(DesignPage, MapNamesEveryFileOfTheTool) {
  const std::string page = ReadPage(OSTRA_DESIGN_DOC);
  ASSERT_FALSE(page.empty()) << "cannot read " << OSTRA_DESIGN_DOC;
  const std::vector<std::string> files = ListOf(OSTRA_TOOL_FILES);
  ASSERT_FALSE(files.empty()) << "no tool files handed to the test";
  for (const std::string& path : files) {
    EXPECT_TRUE(InBackquotes(page, path) || InBackquotes(page, "tools/ostra-features/" + path))
        << path << " is not on the map of the tool in docs/design.md";
  }
}

// Every file path the page gives in one of the tool's rooms is a file there.
TEST(DesignPage, ToolMapNamesOnlyFilesThatExist) {
  const std::string page = ReadPage(OSTRA_DESIGN_DOC);
  ASSERT_FALSE(page.empty()) << "cannot read " << OSTRA_DESIGN_DOC;
  const std::vector<std::string> files = ListOf(OSTRA_TOOL_FILES);
  const std::set<std::string> existing(files.begin(), files.end());
  std::set<std::string> rooms;
  for (const std::string& path : files) {
    if (path.find('/') != std::string::npos) rooms.insert(path.substr(0, path.find('/')));
  }
  const std::regex filePath("`([a-z_]+)/([a-z_]+\\.[a-z]+)`");
  for (std::sregex_iterator it(page.begin(), page.end(), filePath), end; it != end; ++it) {
    if (rooms.count((*it)[1]) == 0) continue;
    const std::string path = std::string((*it)[1]) + "/" + std::string((*it)[2]);
    EXPECT_TRUE(existing.count(path) != 0)
        << "docs/design.md names " << path << ", which is no file of the tool";
  }
}

}  // namespace
