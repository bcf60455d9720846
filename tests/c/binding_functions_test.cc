// The functions that language bindings build on: listing features, one
// property by name, paths with a length, explanations and load errors with
// fixed-width fields, strict loading, result and reason names, and handles
// used after close. Through the C library alone.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "ostra/feature_manager_c.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#endif

namespace {

// Holds six paths. The tests lean on its odd corners: Print is off while its child Duplex is
// marked on, so Print/Duplex must still answer 0, and Tools carries `unit` twice, so a lookup by
// name has to choose while a visit sees both. Tools comes first here although byte order puts
// Canvas first. Changing this text shifts the counts and sizes expected throughout the file.
const char kDocument[] =
    "<Features>"
    "<Feature name='Tools' enabled='1'><Features>"
    "<Feature name='Ruler' enabled='1'/><Feature name='Grid' enabled='0'/>"
    "</Features><Properties><Property name='unit' value='mm'/><Property name='unit' "
    "value='cm'/><Property name='scale' value='1:100'/></Properties></Feature>"
    "<Feature name='Print' enabled='0'><Features><Feature name='Duplex' enabled='1'/>"
    "</Features><Properties><Property name='unit' value='pt'/></Properties></Feature>"
    "<Feature name='Canvas' enabled='1'/>"
    "</Features>";

// Opens `document` with the 1.2 form, failing the test when it does not
// open.
ostra_manager* Open(const std::string& document, uint32_t flags = 0) {
  // The caller owns the returned handle and must close it. EXPECT is used rather than ASSERT
  // because ASSERT returns without a value, which a function returning a pointer cannot do. After
  // a failed open the test carries on with a null manager.
  ostra_manager* manager = nullptr;
  ostra_load_error error;
  // The size has to be set before the call, because it tells the library how much of the struct it
  // may write.
  error.struct_size = sizeof error;
  EXPECT_EQ(ostra_manager_open_memory_ex(document.data(), document.size(), "win64", "en_US", "pro",
                                         0, flags, &manager, &error),
            OSTRA_OK)
      << error.message;
  return manager;
}

// Passed as the context pointer of a visit. Assign a fresh `Visited()` before each new visit,
// since the stop test counts the stored entries.
struct Visited {
  std::vector<std::pair<std::string, int>> features;
  std::size_t stopAfter = 0;  // 0: never stop
};

int32_t CollectFeature(void* context, const char* path, size_t pathSize, int32_t enabled) {
  Visited& visited = *static_cast<Visited*>(context);
  // The path comes with a length and also a NUL behind it, which is what lets `DisableEach` hand
  // the pointer on as a plain C string.
  EXPECT_EQ(path[pathSize], '\0');
  visited.features.emplace_back(std::string(path, pathSize), enabled);
  // A nonzero return ends the visit. With stopAfter 2 the first call sees size 1 and returns 0,
  // and the second sees size 2 and returns 1, so the path that triggers the stop is itself
  // recorded and counted.
  return visited.stopAfter != 0 && visited.features.size() >= visited.stopAfter ? 1 : 0;
}

TEST(CVisitFeaturesTest, EveryStoredPathInByteOrderWithItsAnswer) {
  ostra_manager* manager = Open(kDocument);
  Visited visited;
  // 99 is no plausible count, so a call that forgot to write it would show.
  size_t count = 99;
  ASSERT_EQ(ostra_manager_visit_features(manager, CollectFeature, &visited, &count), OSTRA_OK);
  // Byte order puts a parent directly before its children here, as "Print" is a prefix of
  // "Print/Duplex". The number is the effective answer and not the stored flag: Print/Duplex is
  // marked on in the document but reads 0 under the disabled Print.
  const std::vector<std::pair<std::string, int>> expected = {
      {"Canvas", 1}, {"Print", 0},      {"Print/Duplex", 0},
      {"Tools", 1},  {"Tools/Grid", 0}, {"Tools/Ruler", 1}};
  EXPECT_EQ(visited.features, expected);
  EXPECT_EQ(count, expected.size());
  for (const auto& feature : visited.features) {
    SCOPED_TRACE(feature.first);
    EXPECT_EQ(feature.second, ostra_manager_is_feature_enabled(manager, feature.first.c_str()));
  }

  // A path a set stored is listed too; a visitor that asks to stop is
  // heard at once.
  ASSERT_EQ(ostra_manager_set_feature_enabled(manager, "Zoom/In", 1), OSTRA_OK);
  // Starting afresh matters: with the six earlier entries still in place, the size would reach
  // stopAfter on the first call and the count would be 1 instead of 2.
  visited = Visited();
  visited.stopAfter = 2;
  ASSERT_EQ(ostra_manager_visit_features(manager, CollectFeature, &visited, &count), OSTRA_OK);
  EXPECT_EQ(count, 2u);
  visited = Visited();
  ASSERT_EQ(ostra_manager_visit_features(manager, CollectFeature, &visited, nullptr), OSTRA_OK);
  // Only the last entry is compared, so the check does not depend on whether the set also stored
  // the parent "Zoom", which would sort before it.
  EXPECT_EQ(visited.features.back(), std::make_pair(std::string("Zoom/In"), 1));
  ostra_manager_close(manager);
}

// A visitor that changes the manager it walks: it sees copies.
int32_t DisableEach(void* context, const char* path, size_t, int32_t) {
  // The context is the manager being walked. The length parameter is ignored, so this relies on
  // the NUL after the path.
  ostra_manager_set_feature_enabled(static_cast<ostra_manager*>(context), path, 0);
  return 0;
}

TEST(CVisitFeaturesTest, AVisitorMayChangeTheManager) {
  ostra_manager* manager = Open(kDocument);
  size_t count = 0;
  ASSERT_EQ(ostra_manager_visit_features(manager, DisableEach, manager, &count), OSTRA_OK);
  // Disabling Tools in the middle of the walk must not drop Tools/Grid and Tools/Ruler from it, so
  // all six paths are still visited.
  EXPECT_EQ(count, 6u);
  EXPECT_EQ(ostra_manager_is_feature_enabled(manager, "Tools/Ruler"), 0);
  ostra_manager_close(manager);
}

TEST(CGetFeaturePropertyTest, FirstOccurrenceCopiedIntoTheCallersBuffer) {
  ostra_manager* manager = Open(kDocument);
  // `value` is null for the row that passes no buffer. `size` is the property's full length
  // without a NUL, whatever the capacity.
  struct Case {
    const char* path;
    const char* name;
    size_t capacity;
    int result;
    const char* value;
    size_t size;
  };
  // With capacity 3, "1:100" leaves room for two bytes and the NUL, giving "1:", while the size
  // still says 5, so a caller can allocate 6 bytes and ask again.
  const Case cases[] = {
      {"Tools", "unit", 16, OSTRA_OK, "mm", 2},        // the first of two
      {"Tools", "scale", 16, OSTRA_OK, "1:100", 5},    //
      {"Tools", "scale", 3, OSTRA_OK, "1:", 5},        // cut, the full size told
      {"Tools", "scale", 0, OSTRA_OK, nullptr, 5},     // only the size asked
      {"Tools", "width", 16, OSTRA_NOT_FOUND, "", 0},  // no such property
      {"Print", "unit", 16, OSTRA_NOT_FOUND, "", 0},   // a disabled feature
      {"Nowhere", "unit", 16, OSTRA_NOT_FOUND, "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.path) + " " + c.name + " " + std::to_string(c.capacity));
    char value[16];
    // Filling with 'x' leaves no accidental NUL, so the string comparison also shows that the call
    // wrote the terminator, or the empty string for a property not found.
    std::memset(value, 'x', sizeof value);
    size_t size = 99;
    EXPECT_EQ(ostra_manager_get_feature_property(
                  manager, c.path, std::strlen(c.path), c.name, std::strlen(c.name),
                  c.capacity != 0 ? value : nullptr, c.capacity, &size),
              c.result);
    EXPECT_EQ(size, c.size);
    // When no buffer was passed, `value` is still sixteen 'x' bytes with no terminator, and
    // comparing it as a string would run off its end.
    if (c.value != nullptr) {
      EXPECT_STREQ(value, c.value);
    }
  }
  char value[4];
  EXPECT_EQ(ostra_manager_get_feature_property(nullptr, "Tools", 5, "unit", 4, value, 4, nullptr),
            OSTRA_ERR_PARAM);
  EXPECT_EQ(ostra_manager_get_feature_property(manager, "Tools", 5, nullptr, 4, value, 4, nullptr),
            OSTRA_ERR_PARAM);
  ostra_manager_close(manager);
}

TEST(CPathWithLengthTest, ANulIsAByteOfThePath) {
  ostra_manager* manager = Open(kDocument);
  // Six bytes, a NUL and seven more make 14, and `sizeof` adds the closing NUL, hence the `- 1`
  // below. The same array read as a C string is just "Canvas".
  static const char kCut[] = "Canvas\0Premium";
  EXPECT_EQ(ostra_manager_is_feature_enabled(manager, kCut), 1) << "the 1.1 form reads to the NUL";
  EXPECT_EQ(ostra_manager_is_feature_enabled_n(manager, kCut, sizeof kCut - 1), 0);
  EXPECT_EQ(ostra_manager_is_feature_enabled_n(manager, kCut, 6), 1);
  // A null path reads as disabled even when its length claims three bytes.
  EXPECT_EQ(ostra_manager_is_feature_enabled_n(manager, nullptr, 0), 0);
  EXPECT_EQ(ostra_manager_is_feature_enabled_n(manager, nullptr, 3), 0);

  // Stores the full 14-byte path as an entry of its own. It contains no slash, so "Canvas" is not
  // its parent.
  ASSERT_EQ(ostra_manager_set_feature_enabled_n(manager, kCut, sizeof kCut - 1, 1), OSTRA_OK);
  EXPECT_EQ(ostra_manager_is_feature_enabled_n(manager, kCut, sizeof kCut - 1), 1);
  // Eight bytes: "Tools/" and then a child name made of a NUL and an 'x'. The escape ends before
  // the 'x' because that is not an octal digit.
  static const char kChild[] = "Tools/\0x";
  ASSERT_EQ(ostra_manager_set_feature_enabled_n(manager, kChild, sizeof kChild - 1, 1), OSTRA_OK);
  EXPECT_EQ(ostra_manager_is_feature_enabled_n(manager, kChild, sizeof kChild - 1), 1);
  ASSERT_EQ(ostra_manager_set_feature_enabled_n(manager, "Tools", 5, 0), OSTRA_OK);
  // Splitting at the slash must still work when the child's name begins with a NUL, so turning
  // Tools off turns this child off too.
  EXPECT_EQ(ostra_manager_is_feature_enabled_n(manager, kChild, sizeof kChild - 1), 0)
      << "its ancestor Tools is now stored false";
  // Tools has to be on again for the property calls below, since a disabled feature yields no
  // properties.
  ASSERT_EQ(ostra_manager_set_feature_enabled_n(manager, "Tools", 5, 1), OSTRA_OK);

  size_t count = 99;
  EXPECT_EQ(ostra_manager_get_feature_properties_n(
                manager, "Tools\0x", 7, [](void*, const char*, const char*) {}, nullptr, &count),
            OSTRA_OK);
  // All seven bytes name a path that is not stored, which gives success with a count of zero
  // rather than an error. Cutting the same bytes to five names Tools and finds three properties,
  // both `unit` entries included.
  EXPECT_EQ(count, 0u);
  EXPECT_EQ(ostra_manager_get_feature_properties_n(
                manager, "Tools\0x", 5, [](void*, const char*, const char*) {}, nullptr, &count),
            OSTRA_OK);
  EXPECT_EQ(count, 3u);
  ostra_manager_close(manager);
}

TEST(CExplainWithLengthTest, TheDecidingPathIsALeadingPartOfThePath) {
  ostra_manager* manager = Open(kDocument);
  // `decidedBySize` is how many leading bytes of the asked path name the deciding feature: 5 of
  // "Print/Duplex" is "Print", while 11 of "Tools/Ruler" is the whole path. A path that is not
  // stored reports its full length, 13 for "Tools/Nothing".
  struct Case {
    const char* path;
    int enabled;
    int reason;
    size_t decidedBySize;
  };
  const Case cases[] = {
      {"Tools/Ruler", 1, OSTRA_REASON_OWN_STATE, 11},
      {"Print/Duplex", 0, OSTRA_REASON_ANCESTOR_DISABLED, 5},
      {"Tools/Nothing", 0, OSTRA_REASON_NOT_STORED, 13},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    ostra_decision decision;
    // The 0x55 pattern makes the later test of `reserved` mean something, as the zero must then
    // come from the call. `struct_size` has to be set after the fill, or it would be overwritten.
    std::memset(&decision, 0x55, sizeof decision);
    decision.struct_size = sizeof decision;
    ASSERT_EQ(ostra_manager_explain_feature_n(manager, c.path, std::strlen(c.path), &decision),
              OSTRA_OK);
    EXPECT_EQ(decision.enabled, c.enabled);
    EXPECT_EQ(decision.reason, c.reason);
    EXPECT_EQ(decision.decided_by_size, c.decidedBySize);
    EXPECT_EQ(decision.reserved, 0u);
    // The explanation and the plain query must never disagree about the same path.
    EXPECT_EQ(decision.enabled, ostra_manager_is_feature_enabled(manager, c.path));
  }
  ostra_decision small;
  // Unlike the load error struct, which may be shorter than the current one, a decision struct of
  // four bytes is refused outright.
  small.struct_size = 4;
  EXPECT_EQ(ostra_manager_explain_feature_n(manager, "Tools", 5, &small), OSTRA_ERR_PARAM);
  ostra_manager_close(manager);
}

TEST(CStrictOpenTest, RefusesWhatTheLenientReaderReadsAsAnotherTree) {
  // `rule` is the word that opens the error message. Lines and columns count from 1, and columns
  // count characters: in the row with a two-byte letter before the entity, that letter takes
  // column 16 alone and the entity starts at 17.
  struct Case {
    const char* document;
    const char* rule;  // null: accepted
    uint64_t line;
    uint64_t column;
  };
  const Case cases[] = {
      {"<Features>\n  <Feature name='a'></Features>\n</Feature>", "end-tag-mismatch", 2, 21},
      {"<Features>\n<Feature name='&unknown;'/></Features>", "unexpanded-entity", 2, 16},
      {"<Features><Feature name='a' name='b'/></Features>", "repeated-attribute", 1, 29},
      {"<Features/>\n<Features/>", "ignored-top-level", 2, 1},
      {"<Features>\n<Feature name='\xC3\xA9&bogus;'/></Features>", "unexpanded-entity", 2, 17},
      {"<?xml version='1.0'?><!-- c --><Features><Feature name='&amp;'/></Features>", nullptr, 0,
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.document);
    const std::string document = c.document;
    ostra_manager* manager = nullptr;
    ostra_load_error error;
    error.struct_size = sizeof error;
    const int result = ostra_manager_open_memory_ex(document.data(), document.size(), "", "", "", 0,
                                                    OSTRA_OPEN_STRICT, &manager, &error);
    if (c.rule == nullptr) {
      EXPECT_EQ(result, OSTRA_OK) << error.message;
      EXPECT_EQ(error.line, 0u);
      ostra_manager_close(manager);
      continue;
    }
    EXPECT_EQ(result, OSTRA_ERR_PARAM);
    EXPECT_EQ(manager, nullptr);
    EXPECT_EQ(error.code, OSTRA_ERR_PARAM);
    // `rfind` with position 0 can match only at the very start, so this is a prefix test. The
    // wording after the colon is left free.
    EXPECT_EQ(std::string(error.message).rfind(std::string(c.rule) + ": ", 0), 0u) << error.message;
    EXPECT_EQ(error.line, c.line);
    EXPECT_EQ(error.column, c.column);
    // Without the flag the lenient reader takes it.
    ASSERT_EQ(ostra_manager_open_memory_ex(document.data(), document.size(), "", "", "", 0, 0,
                                           &manager, &error),
              OSTRA_OK);
    ostra_manager_close(manager);
  }
}

TEST(CStrictOpenTest, FilesAndUnknownFlags) {
  static const char kName[] = "strict_open_test.xml";
  static const char kText[] = "<Features><Feature name='a' name='b'/></Features>";
  std::FILE* file = std::fopen(kName, "wb");
  ASSERT_NE(file, nullptr);
  std::fputs(kText, file);
  std::fclose(file);
  ostra_manager* manager = nullptr;
  ostra_load_error error;
  error.struct_size = sizeof error;
  // The strict flag must reach the file form as well. The second `name` starts at column 29, after
  // ten characters of `<Features>` and eighteen more on the same line.
  EXPECT_EQ(ostra_manager_open_file_ex(kName, "", "", "", 0, OSTRA_OPEN_STRICT, &manager, &error),
            OSTRA_ERR_PARAM);
  EXPECT_EQ(error.column, 29u);
  EXPECT_EQ(ostra_manager_open_file_ex(kName, "", "", "", 0, 0, &manager, &error), OSTRA_OK);
  ostra_manager_close(manager);
  // The same file opened without flags just above, so this refusal comes from the unknown bit
  // alone. `manager` still holds the closed handle's address here, and the null check below
  // therefore proves that a failed open clears it.
  EXPECT_EQ(ostra_manager_open_file_ex(kName, "", "", "", 0, 0x80u, &manager, &error),
            OSTRA_ERR_PARAM);
  EXPECT_EQ(manager, nullptr);
  std::remove(kName);
}

// A file that cannot be opened: the same words on every platform, naming
// the file, with the system's own text in parentheses and its code.
TEST(CLoadErrorExTest, FileFailuresNameTheFileTheReasonAndTheSystemsCode) {
  // An empty file is enough, because the cases that use it must fail before there is content to
  // read.
  std::FILE* made = std::fopen("file_failure_test.xml", "wb");
  ASSERT_NE(made, nullptr);
  std::fclose(made);
  struct Case {
    const char* path;
    const char* words;
  };
  std::vector<Case> cases = {
      {"no such folder/features.xml", "no such file"},
      {".", "is a directory"},
  };
#ifndef _WIN32
  // A read the system refuses: /proc/self/mem opens, but has nothing mapped at
  // offset 0.
  cases.push_back({"/proc/self/mem", "read error"});
  // Permission bits do not stop root from opening the file, so the case would fail under uid 0 and
  // is left out there.
  if (geteuid() != 0) {
    chmod("file_failure_test.xml", 0);
    cases.push_back({"file_failure_test.xml", "permission denied"});
  }
#else
  // A file another process holds open without sharing.
  HANDLE locked = CreateFileW(L"file_failure_test.xml", GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(locked, INVALID_HANDLE_VALUE);
  cases.push_back({"file_failure_test.xml", "locked by another process"});
#endif
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    ostra_manager* manager = nullptr;
    ostra_load_error error;
    error.struct_size = sizeof error;
    EXPECT_EQ(ostra_manager_open_file_ex(c.path, "", "", "", 0, 0, &manager, &error),
              OSTRA_ERR_PARAM);
    const std::string expected =
        std::string("cannot open file '") + c.path + "': " + c.words + " (";
    // Only the start and the closing parenthesis are compared, since the system's own text between
    // them differs by platform and locale.
    EXPECT_EQ(std::string(error.message).rfind(expected, 0), 0u) << error.message;
    EXPECT_EQ(error.message[std::strlen(error.message) - 1], ')') << error.message;
    EXPECT_NE(error.system_code, 0);
    EXPECT_EQ(error.line, 0u);
    // The 1.1 form keeps its words.
    ostra_error legacy;
    EXPECT_EQ(ostra_manager_open_file(c.path, "", "", "", 0, &manager, &legacy), OSTRA_ERR_PARAM);
    EXPECT_STREQ(legacy.message, "cannot open file");
  }
#ifndef _WIN32
  // The loop asks only for a nonzero code. Here the exact value is pinned where the platform has
  // errno numbers.
  ostra_load_error error;
  error.struct_size = sizeof error;
  ostra_manager* manager = nullptr;
  ostra_manager_open_file_ex("no such folder/features.xml", "", "", "", 0, 0, &manager, &error);
  EXPECT_EQ(error.system_code, ENOENT);
  chmod("file_failure_test.xml", 0600);
#else
  // Must come before the removal: Windows does not delete a file while a handle that shares
  // nothing is open on it.
  CloseHandle(locked);
#endif
  std::remove("file_failure_test.xml");
}

TEST(CLoadErrorExTest, WritesNothingPastTheCallersSize) {
  // The unquoted attribute value on the second line is what makes the reader stop there.
  static const char kBroken[] = "<Features>\n<a x=1/></Features>";
  struct Older {
    ostra_load_error fields;
  };
  ostra_load_error error;
  // Every byte starts as 'x', so a write beyond the announced size leaves a trace. The size then
  // ends just before `offset`, as a caller built with a shorter struct would have it.
  std::memset(&error, 'x', sizeof error);
  error.struct_size = offsetof(ostra_load_error, offset);  // code, line and column only
  ostra_manager* manager = nullptr;
  EXPECT_EQ(
      ostra_manager_open_memory_ex(kBroken, sizeof kBroken - 1, "", "", "", 0, 0, &manager, &error),
      OSTRA_ERR_PARAM);
  EXPECT_EQ(error.code, OSTRA_ERR_PARAM);
  EXPECT_EQ(error.line, 2u);
  // The first byte the library has no right to touch. Everything from here to the end of the real
  // struct must still be 'x'.
  const char* const rest = reinterpret_cast<const char*>(&error) + error.struct_size;
  for (std::size_t i = 0; i < sizeof error - error.struct_size; ++i) ASSERT_EQ(rest[i], 'x') << i;

  // Even with a size this small the failure must come back as the return value, and the size field
  // must stay as the caller set it.
  error.struct_size = 2;
  EXPECT_EQ(
      ostra_manager_open_memory_ex(kBroken, sizeof kBroken - 1, "", "", "", 0, 0, &manager, &error),
      OSTRA_ERR_PARAM);
  EXPECT_EQ(error.struct_size, 2u);
}

TEST(CNamesTest, ResultsAndReasonsAsText) {
  // The -1 row, like 0 and 7 among the reasons below, lies outside the known values: such numbers
  // get a fixed text and not NULL, so a binding can print the result without testing it.
  const std::pair<int, const char*> results[] = {
      {OSTRA_OK, "success"},
      {OSTRA_ERR_PARAM, "the configuration was rejected or an argument is missing ('PARM')"},
      {OSTRA_ERR_CANT, "the operation failed, for example for lack of memory ('CANT')"},
      {OSTRA_NOT_FOUND, "not found ('NONE')"},
      {-1, "unknown result code"},
  };
  for (const auto& result : results) EXPECT_STREQ(ostra_result_text(result.first), result.second);
  const std::pair<int, const char*> reasons[] = {
      {OSTRA_REASON_NO_CONFIGURATION, "OSTRA_REASON_NO_CONFIGURATION"},
      {OSTRA_REASON_ALWAYS_ON, "OSTRA_REASON_ALWAYS_ON"},
      {OSTRA_REASON_SUPPRESSED, "OSTRA_REASON_SUPPRESSED"},
      {OSTRA_REASON_ANCESTOR_DISABLED, "OSTRA_REASON_ANCESTOR_DISABLED"},
      {OSTRA_REASON_OWN_STATE, "OSTRA_REASON_OWN_STATE"},
      {OSTRA_REASON_NOT_STORED, "OSTRA_REASON_NOT_STORED"},
      {0, "unknown"},
      {7, "unknown"},
  };
  for (const auto& reason : reasons) EXPECT_STREQ(ostra_reason_name(reason.first), reason.second);
}

TEST(CClosedHandleTest, MisuseAfterCloseGetsTheMissingHandlesResults) {
  // The pointer is deliberately kept after the close. The calls below work only if the library
  // recognises the handle as closed before it uses what the pointer refers to.
  ostra_manager* manager = Open(kDocument);
  ostra_manager_close(manager);
  // Calls on the closed handle: each answers as for a NULL handle.
  EXPECT_EQ(ostra_manager_is_feature_enabled(manager, "Canvas"), 0);
  EXPECT_EQ(ostra_manager_is_feature_enabled_n(manager, "Canvas", 6), 0);
  EXPECT_EQ(ostra_manager_set_feature_enabled(manager, "Canvas", 1), OSTRA_ERR_PARAM);
  size_t count = 99;
  EXPECT_EQ(ostra_manager_get_feature_properties(
                manager, "Tools", [](void*, const char*, const char*) {}, nullptr, &count),
            OSTRA_ERR_PARAM);
  // A refused call still writes the count, so a caller that ignores the result does not loop over
  // a stale number.
  EXPECT_EQ(count, 0u);
  ostra_explanation explanation;
  EXPECT_EQ(ostra_manager_explain_feature(manager, "Canvas", &explanation), OSTRA_ERR_PARAM);
  // The context is NULL, which `CollectFeature` would dereference, so this also relies on the
  // visitor not being called for a closed handle.
  EXPECT_EQ(ostra_manager_visit_features(manager, CollectFeature, nullptr, nullptr),
            OSTRA_ERR_PARAM);
  ostra_manager_close(manager);  // a second close does nothing
}

}  // namespace
