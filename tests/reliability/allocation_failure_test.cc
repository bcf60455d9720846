// Makes the k-th heap allocation fail, for every k until the call completes,
// and checks that each failure is reported as the interface promises and
// leaves nothing behind.

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <new>
#include <set>
#include <sstream>
#include <string>

#include "ostra/feature_manager.h"
#include "state/feature_manager_impl.h"
#include "support/counting_allocator.h"
#include "support/index_agreement.h"
#include "support/manager_fixture.h"

namespace {

using ostra_test::AllocationFailure;
using ostra_test::CurrentHeapUsage;
using ostra_test::HeapUsage;
using ostra_test::ManagerImpl;
using StateMap = ostra::FeatureManagerImpl::StateMap;

// Nesting three deep, both kinds of rule, properties, references, a comment
// and text: every part of the load allocates.
const char kDocument[] = R"(<?xml version='1.0' encoding='utf-8'?>
<Features>
  <!-- a comment the reader drops -->
  <Feature name='Tools' enabled='1'>
    <Configs>
      <Disable platform='mac-all'/>
    </Configs>
    <Properties>
      <Property name='unit' value='cm'/>
      <Property name='grid' value='5 &amp; 10'/>
    </Properties>
    <Features>
      <Feature name='Ruler' enabled='1'>
        <Properties><Property name='label' value='caf&#233;'/></Properties>
        <Features>
          <Feature name='Metric' enabled='1'>some text</Feature>
        </Features>
      </Feature>
    </Features>
  </Feature>
  <Feature name='Report'>
    <Configs>
      <Enable platform='win64, linux64' language='en_US'/>
    </Configs>
  </Feature>
</Features>
)";

const std::string kPlatform = "win64";
const std::string kLanguage = "en_US";
const std::string kLicensing = "pro";

// What kDocument yields for this context, checked on the whole manager.
void ExpectConfiguredManager() {
  ostra::IFeatureManager& manager = *ostra::GetFeatureManager();
  EXPECT_TRUE(ostra_test::IndexAgreesWithMembers(ManagerImpl()));
  EXPECT_TRUE(manager.IsFeatureEnabled("Tools"));
  EXPECT_TRUE(manager.IsFeatureEnabled("Tools/Ruler/Metric"));
  EXPECT_TRUE(manager.IsFeatureEnabled("Report"));
  ostra::FeaturePropertyList properties;
  manager.GetFeatureProperties("Tools", properties);
  EXPECT_EQ(properties, (ostra::FeaturePropertyList{{"unit", "cm"}, {"grid", "5 & 10"}}));
}

// After a failure no manager exists, so GetFeatureManager builds the default
// one, which knows nothing of the document.
void ExpectNoManager() {
  EXPECT_TRUE(ManagerImpl().feature_states().empty());
  EXPECT_FALSE(ostra::GetFeatureManager()->IsFeatureEnabled("Tools"));
  ostra::DeinitFeatureManager();
}

enum class Form { kStream, kPath };

// Calls InitFeatureManager in `form` with the k-th allocation failing; all
// arguments are built before the failure is armed. `fired` tells whether
// the call reached the k-th allocation.
int InitWithFailingAllocation(Form form, const std::string& path, std::size_t k, bool& fired) {
  std::istringstream config(kDocument);
  AllocationFailure failure(k);
  const int code = form == Form::kStream
                       ? ostra::InitFeatureManager(config, kPlatform, kLanguage, kLicensing, 0)
                       : ostra::InitFeatureManager(path, kPlatform, kLanguage, kLicensing, 0);
  fired = AllocationFailure::Fired();
  return code;
}

class AllocationFailureTest : public ::testing::Test {
 protected:
  // One full cycle first, so that what the library and the standard library
  // create once per process (the shared empty tree, locale data) exists
  // before the heap is measured.
  void SetUp() override {
    std::istringstream config(kDocument);
    ASSERT_EQ(ostra::InitFeatureManager(config, kPlatform, kLanguage, kLicensing, 0), 0);
    ExpectConfiguredManager();
    ostra::DeinitFeatureManager();
    ostra::DeinitFeatureManager();
  }
  void TearDown() override { ostra::DeinitFeatureManager(); }

  // Counts the blocks that live while the test runs.
  const ostra_test::HeapTracking heapTracking_;
};

class InitAllocationFailureTest : public AllocationFailureTest,
                                  public ::testing::WithParamInterface<Form> {};

TEST_P(InitAllocationFailureTest, EveryFailedAllocationGivesCantAndLeavesNothing) {
  const ostra_test::TempFile file(kDocument);
  std::size_t k = 1;
  for (;; ++k) {
    SCOPED_TRACE(testing::Message() << "allocation " << k << " fails");
    const HeapUsage before = CurrentHeapUsage();
    bool fired = false;
    const int code = InitWithFailingAllocation(GetParam(), file.path(), k, fired);
    if (!fired) {
      ASSERT_EQ(code, 0);
      ExpectConfiguredManager();
      ostra::DeinitFeatureManager();
      break;
    }
    ASSERT_EQ(code, ostra::kFeatureManagerErrCant);
    EXPECT_EQ(CurrentHeapUsage(), before) << "the failed call leaked";
    ExpectNoManager();

    // The next call, with memory to spare, builds the manager.
    bool firedAgain = true;
    ASSERT_EQ(InitWithFailingAllocation(GetParam(), file.path(), 0, firedAgain), 0);
    ExpectConfiguredManager();
    ostra::DeinitFeatureManager();
    EXPECT_EQ(CurrentHeapUsage(), before);
    if (HasFatalFailure()) return;
  }
  std::printf("InitFeatureManager (%s form): failed allocations 1..%zu, completed at %zu\n",
              GetParam() == Form::kStream ? "stream" : "path", k - 1, k);
  EXPECT_GT(k, 1u);
}

INSTANTIATE_TEST_SUITE_P(BothForms, InitAllocationFailureTest,
                         ::testing::Values(Form::kStream, Form::kPath),
                         [](const ::testing::TestParamInfo<Form>& info) {
                           return info.param == Form::kStream ? "Stream" : "Path";
                         });

TEST_F(AllocationFailureTest, GetFeatureManagerPassesBadAllocAndStaysWithoutManager) {
  std::size_t k = 1;
  for (;; ++k) {
    SCOPED_TRACE(testing::Message() << "allocation " << k << " fails");
    const HeapUsage before = CurrentHeapUsage();
    ostra::IFeatureManager* manager = nullptr;
    bool threw = false;
    bool fired = false;
    {
      AllocationFailure failure(k);
      try {
        manager = ostra::GetFeatureManager();
      } catch (const std::bad_alloc&) {
        threw = true;
      }
      fired = AllocationFailure::Fired();
    }
    if (!fired) {
      ASSERT_NE(manager, nullptr);
      ostra::DeinitFeatureManager();
      break;
    }
    ASSERT_TRUE(threw);
    EXPECT_EQ(CurrentHeapUsage(), before) << "the failed call leaked";

    // No manager was published: InitFeatureManager builds one from its
    // document, which it would ignore if a manager existed.
    bool firedAgain = true;
    ASSERT_EQ(InitWithFailingAllocation(Form::kStream, std::string(), 0, firedAgain), 0);
    ExpectConfiguredManager();
    ostra::DeinitFeatureManager();
    EXPECT_EQ(CurrentHeapUsage(), before);
    if (HasFatalFailure()) return;
  }
  std::printf("GetFeatureManager: failed allocations 1..%zu, completed at %zu\n", k - 1, k);
  EXPECT_GT(k, 1u);
}

// `after` holds what `before` held, except that some of `written` were set to
// `value`: a failed SetFeatureEnabled keeps what it wrote and touches nothing
// else.
void ExpectOnlyWrittenEntriesChanged(const StateMap& before, const StateMap& after,
                                     const std::set<std::string>& written, bool value) {
  for (const auto& [path, state] : after) {
    const auto old = before.find(path);
    if (old != before.end() && old->second == state) continue;
    EXPECT_TRUE(written.count(path) == 1 && state == value) << "unexpected entry " << path;
  }
  for (const auto& [path, state] : before) {
    EXPECT_EQ(after.count(path), 1u) << "lost entry " << path;
  }
}

struct SetCase {
  std::string path;
  bool enabled;
  // Every entry the call may write: the path, and its ancestors when it
  // enables.
  std::set<std::string> written;
};

// Builds a manager from kDocument, calls SetFeatureEnabled with the k-th
// allocation failing, checks the states and destroys the manager. Returns
// whether the call reached the k-th allocation.
bool SetWithFailingAllocation(const SetCase& setCase, std::size_t k) {
  std::istringstream config(kDocument);
  EXPECT_EQ(ostra::InitFeatureManager(config, kPlatform, kLanguage, kLicensing, 0), 0);
  ostra::IFeatureManager& manager = *ostra::GetFeatureManager();
  const std::string path = setCase.path;
  const StateMap before = ManagerImpl().feature_states();
  bool threw = false;
  bool fired = false;
  {
    AllocationFailure failure(k);
    try {
      manager.SetFeatureEnabled(path, setCase.enabled);
    } catch (const std::bad_alloc&) {
      threw = true;
    }
    fired = AllocationFailure::Fired();
  }
  const StateMap after = ManagerImpl().feature_states();
  // Map and index agree after a failure as after success.
  EXPECT_TRUE(ostra_test::IndexAgreesWithMembers(ManagerImpl()));
  ExpectOnlyWrittenEntriesChanged(before, after, setCase.written, setCase.enabled);
  EXPECT_EQ(threw, fired) << "the failure did not reach the caller";
  if (!fired) {
    for (const std::string& written : setCase.written) {
      EXPECT_EQ(after.at(written), setCase.enabled) << written;
    }
  }
  ostra::DeinitFeatureManager();
  return fired;
}

TEST_F(AllocationFailureTest, FailedSetFeatureEnabledKeepsWhatItWroteAndNothingElse) {
  // A path deep enough that its new ancestors outgrow the index's table
  // within the one call, so that growing the table fails too.
  SetCase deep{"Deep", true, {}};
  for (int level = 1; level <= 40; ++level) {
    deep.written.insert(deep.path);
    deep.path += "/" + std::to_string(level);
  }
  deep.written.insert(deep.path);
  const SetCase cases[] = {
      deep,
      {"Tools/Ruler/Imperial/Inch/Tenth",
       true,
       {"Tools/Ruler/Imperial/Inch/Tenth", "Tools", "Tools/Ruler", "Tools/Ruler/Imperial",
        "Tools/Ruler/Imperial/Inch"}},
      {"Report/Export/Pdf", true, {"Report/Export/Pdf", "Report", "Report/Export"}},
      // Ancestors behind doubled separators are stored in their joined form.
      {"//Report//Export/Pdf/", true, {"//Report//Export/Pdf/", "Report", "Report/Export"}},
      {"Report/Export/Pdf", false, {"Report/Export/Pdf"}},
      {"Tools", false, {"Tools"}},
  };
  for (const SetCase& setCase : cases) {
    std::size_t k = 1;
    for (;; ++k) {
      SCOPED_TRACE(testing::Message()
                   << setCase.path << " = " << setCase.enabled << ", allocation " << k << " fails");
      const HeapUsage baseline = CurrentHeapUsage();
      const bool fired = SetWithFailingAllocation(setCase, k);
      EXPECT_EQ(CurrentHeapUsage(), baseline) << "leaked";
      if (!fired) break;
      if (HasFailure()) return;
    }
    std::printf("SetFeatureEnabled(%s, %d): failed allocations 1..%zu, completed at %zu\n",
                setCase.path.c_str(), setCase.enabled, k - 1, k);
  }
}

}  // namespace
