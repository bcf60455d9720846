// check DIR: which files of a folder it takes for configurations.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "check/configuration_files.h"
#include "temp_folder.h"

namespace {

using List = std::vector<std::string>;

// Writes one tree holding both kinds of file and compares the whole list. Taken are names ending
// in .xml, in either letter case, whose root is Features or features, even when the text breaks
// off later, as in broken.xml. Left out are pom.xml, where Features is only nested, the empty
// file, the .txt file and what lies in .git.
TEST(ConfigurationFiles, AreTheXmlFilesWithAFeaturesRoot) {
  const ostra_test::TempFolder folder;
  folder.Write("tree/app.xml",
               "\xEF\xBB\xBF<?xml version='1.0'?>\n<!-- <Other/> -->\n<Features/>\n");
  folder.Write("tree/b/plugins.XML",
               "<!DOCTYPE Features>\n<Features><Feature name='A'/></Features>");
  folder.Write("tree/b/lower.xml", "<features/>\n");
  folder.Write("tree/b/broken.xml", "<Features>\n<Feature name='A'\n");
  folder.Write("tree/b/c/deep.xml", "<Features/>\n");
  folder.Write("tree/b/pom.xml", "<project><Features/></project>\n");
  folder.Write("tree/b/empty.xml", "");
  folder.Write("tree/b/notes.txt", "<Features/>\n");
  folder.Write("tree/.git/features.xml", "<Features/>\n");
  folder.Write("outside/secret.xml", "<Features/>\n");
  // A link, to a file or a folder, may lead anywhere: it is not followed.
  std::filesystem::create_symlink(folder.In("tree/app.xml"), folder.In("tree/b/link.xml"));
  std::filesystem::create_directory_symlink(folder.In("outside"), folder.In("tree/b/linked"));

  // The vectors compare in order, so the list must come sorted by path: b/broken.xml, then
  // b/c/deep.xml, then b/lower.xml.
  List expected{"app.xml", "b/broken.xml", "b/c/deep.xml", "b/lower.xml", "b/plugins.XML"};
  for (std::string& name : expected) name = folder.In("tree/" + name);
  EXPECT_EQ(ostra_features::ConfigurationFilesIn(folder.In("tree")), expected);
}

}  // namespace
