// The map of src/ in docs/design.md names every file there, so that a
// newcomer finds each one described.

#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

namespace {

std::string ReadPage(const char* path) {
  std::ifstream in(path);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// A file counts as named when the page writes its name, or its path from
// the source tree's top, in backquotes.
TEST(DesignPage, MapNamesEveryFileOfSrc) {
  const std::string page = ReadPage(OSTRA_DESIGN_DOC);
  ASSERT_FALSE(page.empty()) << "cannot read " << OSTRA_DESIGN_DOC;
  ASSERT_FALSE(std::string(OSTRA_SOURCE_FILES).empty()) << "no source files handed to the test";
  std::istringstream files(OSTRA_SOURCE_FILES);
  std::string path;
  while (std::getline(files, path, ',')) {
    const std::string name = path.substr(path.rfind('/') + 1);
    EXPECT_TRUE(page.find('`' + name + '`') != std::string::npos ||
                page.find('`' + path + '`') != std::string::npos)
        << path << " is not on the map of src/ in docs/design.md";
  }
}

}  // namespace
