// Memory exhaustion at the C interface: the k-th heap allocation fails, for
// every k until the call completes, and the failure comes back as
// OSTRA_ERR_CANT (or 0 from ostra_is_feature_enabled), never as an
// exception, and a failed init leaves no manager.

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "ostra/feature_manager_c.h"
#include "support/counting_allocator.h"
#if OSTRA_FAILING_MALLOC
#include "support/failing_malloc.h"
#endif

namespace {

using ostra_test::AllocationFailure;

// Long names, so that the copies the library makes live on the heap.
const char kDocument[] =
    "<Features><Feature name='ToolsWithAVeryLongFeatureName' enabled='1'><Properties>"
    "<Property name='aPropertyNameLongerThanSmallStrings' value='aValueLongerThanSmallStrings'/>"
    "</Properties></Feature></Features>";
const char kPath[] = "ToolsWithAVeryLongFeatureName";

// The length is sizeof minus 1, so the terminating NUL of the array is not handed over as part of
// the document.
int InitFromDocument() {
  return ostra_init_from_memory(kDocument, sizeof kDocument - 1, "win64", "en_US", "pro", 0);
}

// Does nothing on purpose: an allocation here would be counted among those of the call under test.
void IgnoreProperty(void*, const char*, const char*) {}

// Counts through the int behind `context`, so that the visit case can tell whether a failed
// attempt had already handed over a feature.
int32_t CountFeature(void* context, const char*, size_t, int32_t) {
  ++*static_cast<int*>(context);
  return 0;
}

// An open in the 1.2 form, its load error copied into the 1.1 one for the
// checks they share.
int OpenMemoryEx(std::uint32_t flags, ostra_error* error) {
  // The handle starts as a non-null pointer that is no manager. A failed open that forgets to null
  // it is then told apart from one that does; starting from null would hide the difference.
  ostra_manager* manager = reinterpret_cast<ostra_manager*>(error);
  ostra_load_error full;
  // The rest of the struct stays uninitialised, so the code, line and message copied below have to
  // come from the library, after a success as well.
  full.struct_size = sizeof full;
  const int result = ostra_manager_open_memory_ex(kDocument, sizeof kDocument - 1, "win64", "en_US",
                                                  "pro", 0, flags, &manager, &full);
  // -1 is not the OSTRA_ERR_CANT that the check expects, so a handle left behind by a failed open
  // shows up as a wrong result.
  if (result != OSTRA_OK && manager != nullptr) return -1;
  ostra_manager_close(manager);
  error->code = full.code;
  error->line = static_cast<unsigned long>(full.line);
  // Copies as many bytes as the smaller struct's message holds. A longer text is cut off there
  // without its NUL, which is why the last byte is set by hand.
  std::memcpy(error->message, full.message, sizeof error->message);
  error->message[sizeof error->message - 1] = '\0';
  return result;
}

// Runs `call` with the k-th allocation failing, for k = 1, 2, ... until an
// attempt reaches no failure; `check` sees each failed attempt's result.
template <class Call, class Check>
void ForEveryFailingAllocation(Call call, Check check) {
  // Declared outside the loop because its final value is checked after it.
  std::size_t k = 1;
  for (;; ++k) {
    // Building this text may allocate, so it comes before the failure is armed and cannot use up
    // the k-th allocation.
    SCOPED_TRACE("allocation " + std::to_string(k) + " fails");
    int result = 0;
    bool fired = false;
    {
      // The failure is armed for this block alone. Fired() is read before the object goes, and
      // `check` runs after it, so the allocations of the test framework are not the ones that
      // fail.
      AllocationFailure failure(k);
      result = call();
      fired = AllocationFailure::Fired();
    }
    // An attempt without a failure has run to completion, and its result is not checked. A call
    // that makes three allocations and gives up at the first failure is checked for k = 1, 2 and 3
    // and ends the loop at k = 4.
    if (!fired) break;
    check(result);
  }
  // If k is still 1, the first attempt met no failure and `check` never ran, so the test would
  // have passed without proving anything.
  EXPECT_GT(k, 1u) << "the call allocated nothing through the replaced operator new";
}

TEST(CInterfaceAllocationFailureTest, FailedInitGivesCantAndLeavesNoManager) {
  ForEveryFailingAllocation(InitFromDocument, [](int result) {
    EXPECT_EQ(result, OSTRA_ERR_CANT);
    // The document switches this feature on, so an answer of 1 would mean that a manager from the
    // failed init is still in place.
    EXPECT_EQ(ostra_is_feature_enabled(kPath), 0) << "only the default manager may answer";
    // Clears what the query may have created, so that the next attempt's init starts with no
    // manager again.
    ostra_deinit();
  });
  // The attempt that completes is not passed to the check, so its manager is still there and is
  // removed here.
  ostra_deinit();
}

// A failed load reports itself in the caller's error struct, which needs no
// allocation of its own, whether it builds a handle or the process-wide
// manager.
TEST(CInterfaceAllocationFailureTest, FailedLoadsReportOutOfMemory) {
  const struct {
    const char* name;
    int (*load)(ostra_error* error);
  } cases[] = {
      {"handle",
       [](ostra_error* error) {
         // Non-null at the start, as in OpenMemoryEx, so that a failed open has to null the handle
         // itself.
         ostra_manager* manager = reinterpret_cast<ostra_manager*>(error);
         const int result = ostra_manager_open_memory(kDocument, sizeof kDocument - 1, "win64",
                                                      "en_US", "pro", 0, &manager, error);
         if (result != OSTRA_OK && manager != nullptr) return -1;  // a handle left behind
         ostra_manager_close(manager);
         return result;
       }},
      {"init_ex",
       [](ostra_error* error) {
         const int result = ostra_init_from_memory_ex(kDocument, sizeof kDocument - 1, "win64",
                                                      "en_US", "pro", 0, error);
         // The feature is on in the document alone, so a nonzero answer after a failed init
         // betrays a leftover manager; -1 then fails the check.
         if (result != OSTRA_OK && ostra_is_feature_enabled(kPath) != 0) return -1;
         ostra_deinit();
         return result;
       }},
      {"handle, 1.2 form", [](ostra_error* error) { return OpenMemoryEx(0, error); }},
      {"handle, strictly",
       [](ostra_error* error) { return OpenMemoryEx(OSTRA_OPEN_STRICT, error); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ostra_error error;
    // Both lambdas hold `error` by reference, so each check reads what the attempt just before it
    // wrote.
    ForEveryFailingAllocation([&] { return c.load(&error); },
                              [&](int result) {
                                EXPECT_EQ(result, OSTRA_ERR_CANT);
                                EXPECT_EQ(error.code, OSTRA_ERR_CANT);
                                // Running out of memory has no position in the document, so the
                                // line must be 0.
                                EXPECT_EQ(error.line, 0u);
                                EXPECT_STREQ(error.message, "out of memory");
                              });
  }
}

// Memory running out inside the C runtime while a file is opened and read
// (fopen's own allocations, say) is memory exhaustion, not a missing file:
// every malloc fails in turn, and each load either succeeds or reports
// 'CANT', never 'PARM'.
TEST(CInterfaceAllocationFailureTest, FileLoadsShortOfMallocReportOutOfMemory) {
#if !OSTRA_FAILING_MALLOC
  GTEST_SKIP() << "malloc cannot be replaced in this build (a sanitizer owns it)";
#else
  static const char kName[] = "allocation_failure_test.xml";
  // The file is written before a failure is armed, so the attempts below all load a complete
  // document.
  std::FILE* file = std::fopen(kName, "wb");
  ASSERT_NE(file, nullptr);
  std::fputs(kDocument, file);
  std::fclose(file);
  const struct {
    const char* name;
    int (*load)(ostra_error* error);
  } cases[] = {
      {"handle",
       [](ostra_error* error) {
         ostra_manager* manager = nullptr;
         const int result =
             ostra_manager_open_file(kName, "win64", "en_US", "pro", 0, &manager, error);
         ostra_manager_close(manager);
         return result;
       }},
      {"init_ex",
       [](ostra_error* error) {
         const int result = ostra_init_from_file_ex(kName, "win64", "en_US", "pro", 0, error);
         ostra_deinit();
         return result;
       }},
      {"strict handle",
       [](ostra_error* error) {
         ostra_manager* manager = nullptr;
         ostra_load_error full;
         full.struct_size = sizeof full;
         const int result = ostra_manager_open_file_ex(kName, "win64", "en_US", "pro", 0,
                                                       OSTRA_OPEN_STRICT, &manager, &full);
         ostra_manager_close(manager);
         // The line is left out because the loop below looks at the result and the message alone.
         error->code = full.code;
         std::memcpy(error->message, full.message, sizeof error->message);
         error->message[sizeof error->message - 1] = '\0';
         return result;
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // ForEveryFailingAllocation does not fit here: it would hand an attempt that succeeds in spite
    // of its failed malloc to the check, while this loop has to accept it and go on.
    std::size_t k = 1;
    for (;; ++k) {
      SCOPED_TRACE("malloc " + std::to_string(k) + " fails");
      ostra_error error;
      int result = 0;
      bool fired = false;
      {
        ostra_test::MallocFailure failure(k);
        result = c.load(&error);
        fired = ostra_test::MallocFailure::Fired();
      }
      // With no malloc failing, the load must succeed. This ends the loop and also shows that the
      // file itself is good, so the earlier errors came from memory.
      if (!fired) {
        EXPECT_EQ(result, OSTRA_OK) << error.message;
        break;
      }
      // The C runtime gets by without some of its blocks (stdio reads
      // unbuffered when its buffer cannot be had): success is as good.
      if (result == OSTRA_OK) continue;
      EXPECT_EQ(result, OSTRA_ERR_CANT) << error.message;
      EXPECT_STREQ(error.message, "out of memory");
    }
    EXPECT_GT(k, 1u);
  }
  std::remove(kName);
#endif
}

// The reader's rejection keeps its message when memory is short.
TEST(CInterfaceAllocationFailureTest, RejectionsKeepTheirMessage) {
  static const char kBroken[] = "<Features>\n<Feature name=Tools/>";
  ostra_error error;
  ForEveryFailingAllocation(
      [&] {
        ostra_manager* manager = nullptr;
        const int result =
            ostra_manager_open_memory(kBroken, sizeof kBroken - 1, "", "", "", 0, &manager, &error);
        ostra_manager_close(manager);
        return result;
      },
      [&](int result) {
        // An attempt may run out of memory or may still get as far as the bad attribute, so both
        // codes are accepted. What is fixed is the pairing: each code must come with its own
        // message, and the rejection with its line.
        if (result == OSTRA_ERR_CANT) {
          EXPECT_STREQ(error.message, "out of memory");
        } else {
          EXPECT_EQ(result, OSTRA_ERR_PARAM);
          EXPECT_EQ(error.line, 2u);
          EXPECT_STREQ(error.message, "expected ' or \"");
        }
      });
}

TEST(CInterfaceAllocationFailureTest, FailedCallsAnswerWithCodes) {
  const struct {
    const char* name;
    int (*call)();
    int failed;  // the result of a failed attempt
  } cases[] = {
      {"set", [] { return ostra_set_feature_enabled("A/Long/Path/Of/Several/Names", 1); },
       OSTRA_ERR_CANT},
      {"properties",
       [] {
         // 99 is a value the call has to overwrite: a failed attempt that leaves it, or reports a
         // partial count, yields -1 instead of its code.
         size_t count = 99;
         const int result = ostra_get_feature_properties(kPath, IgnoreProperty, nullptr, &count);
         return result == OSTRA_OK || count == 0 ? result : -1;
       },
       OSTRA_ERR_CANT},
      {"explain",
       [] {
         // Left uninitialised, so a failed call must itself set the reason to 0 to pass.
         ostra_explanation explanation;
         const int result = ostra_explain_feature(kPath, &explanation);
         return result == OSTRA_OK || explanation.reason == 0 ? result : -1;
       },
       OSTRA_ERR_CANT},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // One manager serves all attempts of a case, so a failed call must leave it usable for the
    // next attempt. The init runs before a failure is armed.
    ASSERT_EQ(InitFromDocument(), OSTRA_OK);
    ForEveryFailingAllocation(c.call, [&](int result) { EXPECT_EQ(result, c.failed); });
    ostra_deinit();
  }
}

// The same calls on a handle.
TEST(CInterfaceAllocationFailureTest, FailedHandleCallsAnswerWithCodes) {
  // Static because the table holds plain function pointers: a lambda that captured a local could
  // not convert to one, but it can name a static variable.
  static ostra_manager* manager = nullptr;
  ASSERT_EQ(ostra_manager_open_memory(kDocument, sizeof kDocument - 1, "win64", "en_US", "pro", 0,
                                      &manager, nullptr),
            OSTRA_OK);
  const struct {
    const char* name;
    int (*call)();
    int failed;
  } cases[] = {
      {"set",
       [] { return ostra_manager_set_feature_enabled(manager, "A/Long/Path/Of/Several/Names", 1); },
       OSTRA_ERR_CANT},
      {"properties",
       [] {
         size_t count = 99;
         const int result =
             ostra_manager_get_feature_properties(manager, kPath, IgnoreProperty, nullptr, &count);
         return result == OSTRA_OK || count == 0 ? result : -1;
       },
       OSTRA_ERR_CANT},
      {"explain",
       [] {
         ostra_explanation explanation;
         const int result = ostra_manager_explain_feature(manager, kPath, &explanation);
         return result == OSTRA_OK || explanation.reason == 0 ? result : -1;
       },
       OSTRA_ERR_CANT},
      {"set, with a length",
       [] {
         // The length reaches past the embedded NUL, where a C string would end. The escape stops
         // at \0 because the A after it is not an octal digit.
         static const char kLong[] = "A/Long/Path/Of/Several/Names/With\0A/NUL";
         return ostra_manager_set_feature_enabled_n(manager, kLong, sizeof kLong - 1, 1);
       },
       OSTRA_ERR_CANT},
      {"properties, with a length",
       [] {
         size_t count = 99;
         const int result = ostra_manager_get_feature_properties_n(manager, kPath, sizeof kPath - 1,
                                                                   IgnoreProperty, nullptr, &count);
         return result == OSTRA_OK || count == 0 ? result : -1;
       },
       OSTRA_ERR_CANT},
      {"explain, with a length",
       [] {
         ostra_decision decision;
         decision.struct_size = sizeof decision;
         const int result =
             ostra_manager_explain_feature_n(manager, kPath, sizeof kPath - 1, &decision);
         return result == OSTRA_OK || decision.reason == 0 ? result : -1;
       },
       OSTRA_ERR_CANT},
      {"visit",
       [] {
         // A failed visit must be all or nothing: no callback made and the count set to 0, or the
         // attempt yields -1.
         int calls = 0;
         size_t count = 99;
         const int result = ostra_manager_visit_features(manager, CountFeature, &calls, &count);
         return result == OSTRA_OK || (calls == 0 && count == 0) ? result : -1;
       },
       OSTRA_ERR_CANT},
      {"one property",
       [] {
         static const char kName[] = "aPropertyNameLongerThanSmallStrings";
         // Eight bytes cannot hold the 28 characters of the stored value. What the completed call
         // returns for that is not checked; a failed attempt must replace the 'x' by an empty
         // string and the size by 0.
         char value[8] = "x";
         size_t size = 99;
         const int result = ostra_manager_get_feature_property(
             manager, kPath, sizeof kPath - 1, kName, sizeof kName - 1, value, sizeof value, &size);
         return result == OSTRA_OK || (size == 0 && value[0] == '\0') ? result : -1;
       },
       OSTRA_ERR_CANT},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ForEveryFailingAllocation(c.call, [&](int result) { EXPECT_EQ(result, c.failed); });
  }
  ostra_manager_close(manager);
}

// A query takes the caller's path where it stands and allocates nothing,
// so it gives its true answer even while every allocation would fail.
TEST(CInterfaceAllocationFailureTest, QueriesAllocateNothing) {
  ostra_manager* manager = nullptr;
  ASSERT_EQ(ostra_manager_open_memory(kDocument, sizeof kDocument - 1, "win64", "en_US", "pro", 0,
                                      &manager, nullptr),
            OSTRA_OK);
  ASSERT_EQ(InitFromDocument(), OSTRA_OK);
  // Built before the failure is armed, since joining the strings may allocate. The path is a child
  // that the document does not list, under a feature that is on, and the expected answer is 0.
  const std::string missing = std::string(kPath) + "/AndAChildNobodyListed";
  {
    // With k = 1 the very first allocation would fail, and Fired() would record it even if the
    // answer still came out right.
    AllocationFailure failure(1);
    EXPECT_EQ(ostra_is_feature_enabled(kPath), 1);
    EXPECT_EQ(ostra_is_feature_enabled(missing.c_str()), 0);
    EXPECT_EQ(ostra_manager_is_feature_enabled(manager, kPath), 1);
    EXPECT_EQ(ostra_manager_is_feature_enabled(manager, missing.c_str()), 0);
    EXPECT_EQ(ostra_manager_is_feature_enabled_n(manager, kPath, sizeof kPath - 1), 1);
    EXPECT_EQ(ostra_manager_is_feature_enabled_n(manager, missing.data(), missing.size()), 0);
    EXPECT_EQ(ostra_manager_exists(), 1);
    EXPECT_FALSE(AllocationFailure::Fired());
  }
  ostra_deinit();
  ostra_manager_close(manager);
}

}  // namespace
