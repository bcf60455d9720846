// The library's code linked against tables generated, by the build's own
// generator, from list files that hold every kind of awkward line
// (tests/data/lists): each line must become exactly one entry holding
// exactly its text, and read as always on or as suppressed.

#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ostra/feature_manager.h"
#include "state/builtin_feature_lists.h"

namespace {

using Paths = std::vector<std::string>;

const Paths kAlwaysOn = {
    "Reports[beta", "Export",     "Import",           "Reports]",
    "Ends\\",       "Next",       "Semi;colon",       "Tabbed",
    "Say \"hi\"",   "$Dollar{x}", "${CMAKE_COMMAND}", "Caf\xC3\xA9/Cr\xC3\xA8me",
    "Inner  Space", "Last",
};
const Paths kSuppressible = {"Offline[mode", "Sync", "Offline]", "Back\\", "Store;Front", "Padded"};

Paths Entries(const char* const* table, std::size_t count) {
  Paths entries;
  for (std::size_t i = 0; i < count; ++i) entries.emplace_back(table[i]);
  return entries;
}

TEST(ListFilesTest, EachLineIsOneEntryExactlyAsWritten) {
  EXPECT_EQ(Entries(ostra::kAlwaysOnFeaturePaths, ostra::kAlwaysOnFeaturePathCount), kAlwaysOn);
  EXPECT_EQ(Entries(ostra::kSuppressibleFeaturePaths, ostra::kSuppressibleFeaturePathCount),
            kSuppressible);
}

// A manager with a configuration that lists no feature, so that only the
// built-in lists and what the test sets decide.
void InitWithOptions(int options) {
  std::istringstream config("<Features/>");
  ASSERT_EQ(ostra::InitFeatureManager(config, "win64", "en_US", "pro", options), 0);
}

TEST(ListFilesTest, AlwaysOnPathsReadEnabledAndSuppressiblePathsSuppressed) {
  for (int options : {0, 1}) {
    SCOPED_TRACE(testing::Message() << "options " << options);
    InitWithOptions(options);
    ostra::IFeatureManager* manager = ostra::GetFeatureManager();
    for (const std::string& path : kAlwaysOn) {
      SCOPED_TRACE(path);
      EXPECT_TRUE(manager->IsFeatureEnabled(path));
    }
    for (const std::string& path : kSuppressible) {
      SCOPED_TRACE(path);
      manager->SetFeatureEnabled(path, true);
      EXPECT_EQ(manager->IsFeatureEnabled(path), options == 0);
    }
    // What a misread list would have made of the lines.
    for (const char* misread : {"Semi", "colon", "Ends", "\xEF\xBB\xBF# Awkward lines"}) {
      SCOPED_TRACE(misread);
      EXPECT_FALSE(manager->IsFeatureEnabled(misread));
    }
    ostra::DeinitFeatureManager();
  }
}

}  // namespace
