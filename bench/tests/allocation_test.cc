// Queries never allocate, and GetFeatureProperties allocates only for the
// copy it hands out, whatever the path looks like.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "state/feature_manager_impl.h"
#include "support/counting_allocator.h"
#include "support/feature_document.h"
#include "support/memory_stream.h"

namespace {

using ostra::FeatureManagerImpl;
using ostra::FeaturePropertyList;
using ostra::IFeatureManager;
using ostra_test::AllocationScope;

constexpr std::size_t kFeatureCount = 10000;

const ostra::bench::FeatureDocument& Document() {
  static const auto document = ostra::bench::GenerateFeatureDocument(kFeatureCount);
  return document;
}

std::unique_ptr<FeatureManagerImpl> LoadDocument(std::int32_t options) {
  ostra::bench::MemoryStream stream(Document().xml);
  return std::make_unique<FeatureManagerImpl>(
      stream, ostra::bench::kPlatform, ostra::bench::kLanguage, ostra::bench::kLicensing, options);
}

// Every listed path in every shape, the paths of the built-in lists and
// paths below them, and paths that stress the walk: empty components only,
// components longer than any short-string buffer, spaces, trailing and
// repeated separators, and more ancestors than a query keeps from its first
// pass over a path.
std::vector<std::string> QueryPaths() {
  std::vector<std::string> paths;
  const FeatureManagerImpl builtIn;
  for (const auto* list : {&builtIn.always_on_features(), &builtIn.suppressible_features()}) {
    for (const std::string& path : *list) {
      paths.push_back(path);
      paths.push_back(path + "/Child");
      paths.push_back("/" + path + "//Child");
    }
  }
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

struct NamedManager {
  const char* name;
  std::unique_ptr<IFeatureManager> manager;
  bool loaded;  // answers from a document, so some paths read enabled and some not
};

std::vector<NamedManager> Managers() {
  std::vector<NamedManager> managers;
  managers.push_back({"option bit 0 clear", LoadDocument(0), true});
  managers.push_back({"option bit 0 set", LoadDocument(1), true});
  managers.push_back({"default manager", std::make_unique<FeatureManagerImpl>(), false});
  std::istringstream empty;
  managers.push_back(
      {"no configuration", std::make_unique<FeatureManagerImpl>(empty, "", "", "", 1), false});
  return managers;
}

TEST(QueryAllocationTest, IsFeatureEnabledNeverAllocates) {
  const std::vector<std::string> paths = QueryPaths();
  for (const NamedManager& named : Managers()) {
    SCOPED_TRACE(named.name);
    std::size_t enabled = 0;
    for (const std::string& path : paths) {
      const AllocationScope scope;
      enabled += named.manager->IsFeatureEnabled(path) ? 1 : 0;
      ASSERT_EQ(scope.Allocations(), 0u) << "path '" << path << "'";
    }
    if (named.loaded) {
      // The paths reach the later layers, not only the early answers.
      EXPECT_GT(enabled, 0u);
      EXPECT_LT(enabled, paths.size());
    }
  }
}

// For each listed path: what GetFeatureProperties allocates into a new list
// is exactly what copying the stored list allocates, and into a list that
// already has room, nothing while the strings fit in place.
TEST(QueryAllocationTest, GetFeaturePropertiesAllocatesOnlyForTheCopy) {
  const std::unique_ptr<FeatureManagerImpl> manager = LoadDocument(0);
  const IFeatureManager& host = *manager;
  std::size_t copied = 0;
  FeaturePropertyList reused;
  reused.reserve(8);
  for (const std::string& path : Document().paths) {
    SCOPED_TRACE(path);
    const auto stored = manager->feature_properties().find(path);
    const bool expectCopy =
        host.IsFeatureEnabled(path) && stored != manager->feature_properties().end();

    std::size_t copyAllocations = 0;
    if (expectCopy) {
      const AllocationScope scope;
      const FeaturePropertyList copy = stored->second;
      copyAllocations = scope.Allocations();
      ++copied;
    }
    {
      FeaturePropertyList fresh;
      const AllocationScope scope;
      host.GetFeatureProperties(path, fresh);
      ASSERT_EQ(scope.Allocations(), copyAllocations);
    }
    {
      const AllocationScope scope;
      host.GetFeatureProperties(path, reused);
      ASSERT_EQ(scope.Allocations(), 0u);
      ASSERT_EQ(reused.size(), expectCopy ? stored->second.size() : 0u);
    }
  }
  EXPECT_GT(copied, 0u);
}

// A property value too long for a string's own buffer costs exactly one
// allocation, in the copy and nowhere else.
TEST(QueryAllocationTest, LongPropertyValuesCostOneAllocationEach) {
  const std::string value(100, 'v');
  std::istringstream config(
      "<Features><Feature name=\"A\" enabled=\"1\"><Properties>"
      "<Property name=\"long\" value=\"" +
      value +
      "\"/>"
      "<Property name=\"short\" value=\"s\"/>"
      "</Properties></Feature></Features>");
  const FeatureManagerImpl manager(config, "win64", "en_US", "pro", 0);
  const IFeatureManager& host = manager;
  FeaturePropertyList reused;
  reused.reserve(2);
  const AllocationScope scope;
  host.GetFeatureProperties("A", reused);
  EXPECT_EQ(scope.Allocations(), 1u);
  ASSERT_EQ(reused.size(), 2u);
  EXPECT_EQ(reused[0].second, value);
}

}  // namespace
