// Many InitFeatureManager / DeinitFeatureManager cycles over varied inputs
// must leave the heap exactly as they found it: no leak, and no growth that
// a long-running host would see.

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "ostra/feature_manager.h"
#include "support/counting_allocator.h"
#include "support/manager_fixture.h"

namespace {

using ostra_test::CurrentHeapUsage;
using ostra_test::HeapUsage;

const char kNestedDocument[] = R"(<Features>
  <Feature name='Tools' enabled='1'>
    <Configs><Disable platform='mac64'/></Configs>
    <Properties><Property name='unit' value='cm'/></Properties>
    <Features>
      <Feature name='Ruler' enabled='1'/>
      <Feature name='Grid'><Configs><Enable language='en_US'/></Configs></Feature>
    </Features>
  </Feature>
</Features>)";

// A restricted host, so that the suppressible list takes part.
int InitFromStream(const std::string& document) {
  ostra_test::HostContext restricted;
  restricted.options = 1;
  return ostra_test::ManagerTest::InitFromString(document, restricted);
}

// `levels` nested elements, never closed: the depth guard rejects it first.
std::string Nested(int levels) {
  std::string text;
  for (int i = 0; i < levels; ++i) text += "<a>";
  return text;
}

struct Cycle {
  const char* name;
  std::function<int()> init;
  int expectedCode;
};

std::vector<Cycle> Cycles(const ostra_test::TempFile& file) {
  return {
      {"nested document", [] { return InitFromStream(kNestedDocument); }, 0},
      {"no configuration", [] { return InitFromStream(""); }, 0},
      {"truncated document",
       [] { return InitFromStream("<Features><Feature name='A' enabled='1'>"); },
       ostra::kFeatureManagerErrParam},
      {"reference above U+10FFFF",
       [] { return InitFromStream("<Features><Feature name='&#x110000;'/></Features>"); },
       ostra::kFeatureManagerErrParam},
      {"too deep", [] { return InitFromStream(Nested(300)); }, ostra::kFeatureManagerErrParam},
      {"file", [&file] { return ostra::InitFeatureManager(file.path(), "mac64", "", "", 0); }, 0},
      {"empty path", [] { return ostra::InitFeatureManager(std::string(), "", "", "", 0); }, 0},
      {"missing file",
       [&file] { return ostra::InitFeatureManager(file.path() + ".missing", "", "", "", 0); },
       ostra::kFeatureManagerErrParam},
  };
}

// Uses the manager the cycle built, the way a host would, so that queries
// and updates are part of every cycle.
void UseManager() {
  ostra::IFeatureManager& manager = *ostra::GetFeatureManager();
  manager.SetFeatureEnabled("Tools/Ruler/Extra", true);
  manager.SetFeatureEnabled("Tools/Grid", false);
  ostra::FeaturePropertyList properties;
  manager.GetFeatureProperties("Tools", properties);
  (void)manager.IsFeatureEnabled("Tools/Ruler/Extra");
}

TEST(LifecycleTest, TenThousandCyclesLeaveTheHeapUnchanged) {
  const ostra_test::TempFile file(kNestedDocument);
  const std::vector<Cycle> cycles = Cycles(file);
  auto runCycle = [&](const Cycle& cycle) {
    const int code = cycle.init();
    UseManager();
    ostra::DeinitFeatureManager();
    return code;
  };
  const ostra_test::HeapTracking heapTracking;
  // The first round creates what lives for the whole process.
  for (const Cycle& cycle : cycles) runCycle(cycle);

  const HeapUsage baseline = CurrentHeapUsage();
  constexpr int kCycles = 10000;
  for (int i = 0; i < kCycles; ++i) {
    const Cycle& cycle = cycles[static_cast<std::size_t>(i) % cycles.size()];
    const int code = runCycle(cycle);
    if (code != cycle.expectedCode) {
      FAIL() << cycle.name << ": code " << code << " in cycle " << i;
    }
    const HeapUsage now = CurrentHeapUsage();
    if (!(now == baseline)) {
      FAIL() << cycle.name << ": " << now.allocations << " allocations of " << now.bytes
             << " bytes live after cycle " << i << ", " << baseline.allocations << " of "
             << baseline.bytes << " before";
    }
  }
  std::printf("%d cycles; %zu allocations (%zu bytes) live before and after\n", kCycles,
              baseline.allocations, baseline.bytes);
}

}  // namespace
