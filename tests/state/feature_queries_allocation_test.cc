// IsFeatureEnabled never allocates, and GetFeatureProperties allocates only
// for the copy it hands out, nothing at all into a list that has room,
// whatever the path looks like. The program replaces the global operator new
// (tests/support/counting_allocator.cc), so it counts what the library
// allocates wherever the library can be made to use that operator new; see
// tests/CMakeLists.txt for which library each platform links.

#include <gtest/gtest.h>

#include <cstddef>
#include <sstream>
#include <string>
#include <vector>

#include "ostra/feature_manager.h"
#include "state/builtin_feature_lists.h"
#include "support/counting_allocator.h"
#include "support/feature_document.h"

namespace {

using ostra::FeaturePropertyList;
using ostra::IFeatureManager;
using ostra_test::AllocationScope;

constexpr std::size_t kFeatureCount = 10000;

const ostra::bench::FeatureDocument& Document() {
  static const auto document = ostra::bench::GenerateFeatureDocument(kFeatureCount);
  return document;
}

// Each test starts and ends without a process-wide manager.
class QueryAllocationTest : public ::testing::Test {
 protected:
  void TearDown() override { ostra::DeinitFeatureManager(); }

  // Builds the process-wide manager from `document`. A load allocates, so
  // the counter must see it do so: a library whose operator new the program
  // does not replace would otherwise pass every check of zero below.
  static const IFeatureManager& Load(const std::string& document, int options) {
    std::istringstream stream(document);
    const AllocationScope scope;
    const int result =
        ostra::InitFeatureManager(stream, ostra::bench::kPlatform, ostra::bench::kLanguage,
                                  ostra::bench::kLicensing, options);
    EXPECT_EQ(result, 0);
    EXPECT_GT(scope.Allocations(), 0u)
        << "the counting allocator does not see the library's allocations";
    return *ostra::GetFeatureManager();
  }
};

void AddBuiltInPaths(const char* const* table, std::size_t count, std::vector<std::string>& paths) {
  for (std::size_t i = 0; i < count; ++i) {
    if (table[i] == nullptr) continue;
    const std::string path = table[i];
    paths.push_back(path);
    paths.push_back(path + "/Child");
    paths.push_back("/" + path + "//Child");
  }
}

// Every listed path in every shape, the paths of the built-in lists and
// paths below them, and paths that stress the walk: empty components only,
// components longer than any short-string buffer, spaces, trailing and
// repeated separators, and more ancestors than a query keeps from its first
// pass over a path.
std::vector<std::string> QueryPaths() {
  std::vector<std::string> paths;
  AddBuiltInPaths(ostra::kAlwaysOnFeaturePaths, ostra::kAlwaysOnFeaturePathCount, paths);
  AddBuiltInPaths(ostra::kSuppressibleFeaturePaths, ostra::kSuppressibleFeaturePathCount, paths);
  for (const std::string& listed : Document().paths) {
    for (const auto shape : ostra::bench::kAllPathShapes) {
      paths.push_back(ostra::bench::ShapePath(listed, shape));
    }
    paths.push_back(listed + "/");
  }
  const std::string longName(300, 'n');
  for (const std::string& path :
       {std::string(), std::string("/"), std::string("///"), longName, longName + "/" + longName,
        "Group0/" + longName + "/Tool0", "//Group0///Panel0//" + longName + "//",
        std::string("Group0/Panel 0/Tool0"), std::string(" /Group0"),
        std::string("a/b/c/d/e/f/g/h"), std::string("a/b/c/d/e/f/g/h/i/j/k/l/m"),
        "//Group0//Panel0//Tool0//Option0//a//b//c//d//e//f//" + longName}) {
    paths.push_back(path);
  }
  return paths;
}

// The managers a host can meet: loaded from a document with and without
// option bit 0, the one of an empty configuration, and the one that
// GetFeatureManager makes when nothing was initialised.
enum class Start { kLoad, kEmptyConfiguration, kNothing };
struct ManagerCase {
  const char* name;
  Start start;
  int options;
};
constexpr ManagerCase kManagerCases[] = {
    {"option bit 0 clear", Start::kLoad, 0},
    {"option bit 0 set", Start::kLoad, 1},
    {"no configuration", Start::kEmptyConfiguration, 1},
    {"default manager", Start::kNothing, 0},
};

TEST_F(QueryAllocationTest, IsFeatureEnabledNeverAllocates) {
  const std::vector<std::string> paths = QueryPaths();
  for (const ManagerCase& managerCase : kManagerCases) {
    SCOPED_TRACE(managerCase.name);
    if (managerCase.start == Start::kLoad) {
      Load(Document().xml, managerCase.options);
    } else if (managerCase.start == Start::kEmptyConfiguration) {
      std::istringstream empty;
      ASSERT_EQ(ostra::InitFeatureManager(empty, "", "", "", managerCase.options), 0);
    }
    const IFeatureManager& manager = *ostra::GetFeatureManager();

    std::size_t enabled = 0;
    for (const std::string& path : paths) {
      const AllocationScope scope;
      enabled += manager.IsFeatureEnabled(path) ? 1 : 0;
      ASSERT_EQ(scope.Allocations(), 0u) << "path '" << path << "'";
    }
    if (managerCase.start == Start::kLoad) {
      // The paths reach the later layers, not only the early answers.
      EXPECT_GT(enabled, 0u);
      EXPECT_LT(enabled, paths.size());
    }
    ostra::DeinitFeatureManager();
  }
}

// For each listed path: what GetFeatureProperties allocates into a new list
// is exactly what copying its answer allocates, and into a list that
// already has room, nothing while the strings fit in place.
TEST_F(QueryAllocationTest, GetFeaturePropertiesAllocatesOnlyForTheCopy) {
  const IFeatureManager& manager = Load(Document().xml, 0);
  std::size_t copied = 0;
  FeaturePropertyList reused;
  reused.reserve(8);
  for (const std::string& path : Document().paths) {
    SCOPED_TRACE(path);
    FeaturePropertyList answer;
    manager.GetFeatureProperties(path, answer);
    std::size_t copyAllocations = 0;
    {
      const AllocationScope scope;
      const FeaturePropertyList copy = answer;
      copyAllocations = scope.Allocations();
    }
    copied += answer.empty() ? 0 : 1;
    {
      FeaturePropertyList fresh;
      const AllocationScope scope;
      manager.GetFeatureProperties(path, fresh);
      ASSERT_EQ(scope.Allocations(), copyAllocations);
    }
    {
      const AllocationScope scope;
      manager.GetFeatureProperties(path, reused);
      ASSERT_EQ(scope.Allocations(), 0u);
      ASSERT_EQ(reused, answer);
    }
  }
  EXPECT_GT(copied, 0u);
}

// A property value too long for a string's own buffer costs exactly one
// allocation, in the copy and nowhere else.
TEST_F(QueryAllocationTest, LongPropertyValuesCostOneAllocationEach) {
  const std::string value(100, 'v');
  const IFeatureManager& manager = Load(
      "<Features><Feature name=\"A\" enabled=\"1\"><Properties>"
      "<Property name=\"long\" value=\"" +
          value +
          "\"/>"
          "<Property name=\"short\" value=\"s\"/>"
          "</Properties></Feature></Features>",
      0);
  FeaturePropertyList reused;
  reused.reserve(2);
  const AllocationScope scope;
  manager.GetFeatureProperties("A", reused);
  EXPECT_EQ(scope.Allocations(), 1u);
  ASSERT_EQ(reused.size(), 2u);
  EXPECT_EQ(reused[0].second, value);
}

}  // namespace
