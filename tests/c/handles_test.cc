// The C interface's handles, load errors and explanations, as a host of the
// C library alone meets them.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "ostra/feature_manager_c.h"

namespace {

// Writes `bytes` to `name` in the working directory, exactly.
void WriteFile(const char* name, const std::string& bytes) {
  std::FILE* file = std::fopen(name, "wb");
  ASSERT_NE(file, nullptr) << name;
  ASSERT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), file), bytes.size());
  std::fclose(file);
}

// An error struct holding what no call leaves there, so that a field the
// call forgot to fill shows.
ostra_error StaleError() {
  ostra_error error;
  error.code = -1;
  error.line = 12345;
  std::memset(error.message, 'x', sizeof error.message);
  return error;
}

void ExpectError(const ostra_error& error, int code, unsigned long line, const char* message) {
  EXPECT_EQ(error.code, code);
  EXPECT_EQ(error.line, line);
  ASSERT_NE(std::memchr(error.message, '\0', sizeof error.message), nullptr) << "unterminated";
  EXPECT_STREQ(error.message, message);
}

std::string NestedElements(int depth) {
  std::string document;
  for (int i = 0; i < depth; ++i) document += "<a>\n";
  for (int i = 0; i < depth; ++i) document += "</a>";
  return document;
}

// A file of the running test's own, since the tests of this program may run
// at the same time in one folder.
std::string ConfigFile() {
  return std::string("handles_test_") +
         ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".xml";
}

// Every way a host reads a document and learns how it fared: into a handle
// or the process-wide manager, from memory or from a file.
struct Opening {
  const char* name;
  int (*open)(const std::string& document, ostra_error* error);
};

int OpenHandleFromMemory(const std::string& document, ostra_error* error) {
  ostra_manager* manager = reinterpret_cast<ostra_manager*>(&manager);
  const int result = ostra_manager_open_memory(document.data(), document.size(), "win64", "en_US",
                                               "pro", 0, &manager, error);
  EXPECT_EQ(manager == nullptr, result != OSTRA_OK) << "a handle exactly on success";
  ostra_manager_close(manager);
  return result;
}

int OpenHandleFromFile(const std::string& document, ostra_error* error) {
  const std::string file = ConfigFile();
  WriteFile(file.c_str(), document);
  ostra_manager* manager = reinterpret_cast<ostra_manager*>(&manager);
  const int result =
      ostra_manager_open_file(file.c_str(), "win64", "en_US", "pro", 0, &manager, error);
  EXPECT_EQ(manager == nullptr, result != OSTRA_OK) << "a handle exactly on success";
  ostra_manager_close(manager);
  return result;
}

int InitFromMemory(const std::string& document, ostra_error* error) {
  const int result = ostra_init_from_memory_ex(document.data(), document.size(), "win64", "en_US",
                                               "pro", 0, error);
  ostra_deinit();
  return result;
}

int InitFromFile(const std::string& document, ostra_error* error) {
  const std::string file = ConfigFile();
  WriteFile(file.c_str(), document);
  const int result = ostra_init_from_file_ex(file.c_str(), "win64", "en_US", "pro", 0, error);
  ostra_deinit();
  return result;
}

const Opening kOpenings[] = {
    {"handle from memory", OpenHandleFromMemory},
    {"handle from a file", OpenHandleFromFile},
    {"init_ex from memory", InitFromMemory},
    {"init_ex from a file", InitFromFile},
};

TEST(CLoadErrorTest, RejectedDocumentsReportTheReadersMessageAndLine) {
  const struct {
    const char* name;
    std::string document;
    unsigned long line;
    const char* message;
  } cases[] = {
      {"unquoted value", "<Features>\n<Feature name=Tools/>\n</Features>", 2, "expected ' or \""},
      {"cut off", "<Features>\n<Feature name='Tools'>\n", 3, "unexpected end of data"},
      {"text after the root", "<Features/>\n\njunk", 3, "expected <"},
      {"missing =", "<Features>\n<Feature name 'Tools'/>\n</Features>", 2, "expected ="},
      {"reference above U+10FFFF", "<Features>\n\n<Feature name='a&#x110000;'/>\n</Features>", 3,
       "invalid numeric character entity"},
      {"reference to NUL", "<Features>\n<Feature name='a&#0;'/></Features>", 2,
       "numeric character reference to NUL"},
      {"nested too deep", NestedElements(257), 257, "elements nest deeper than 256 levels"},
  };
  for (const Opening& opening : kOpenings) {
    SCOPED_TRACE(opening.name);
    for (const auto& c : cases) {
      SCOPED_TRACE(c.name);
      ostra_error error = StaleError();
      EXPECT_EQ(opening.open(c.document, &error), OSTRA_ERR_PARAM);
      ExpectError(error, OSTRA_ERR_PARAM, c.line, c.message);
      EXPECT_EQ(opening.open(c.document, nullptr), OSTRA_ERR_PARAM) << "error may be NULL";
    }
  }
  std::remove(ConfigFile().c_str());
}

TEST(CLoadErrorTest, SuccessClearsTheError) {
  for (const Opening& opening : kOpenings) {
    SCOPED_TRACE(opening.name);
    ostra_error error = StaleError();
    EXPECT_EQ(opening.open("<Features/>", &error), OSTRA_OK);
    ExpectError(error, OSTRA_OK, 0, "");
  }
  std::remove(ConfigFile().c_str());
}

TEST(CLoadErrorTest, ArgumentsThatNameNoDocument) {
  static const char kDocument[] = "<Features/>";
  const struct {
    const char* name;
    int (*call)(ostra_error* error);
    const char* message;
  } cases[] = {
      {"missing file",
       [](ostra_error* error) {
         ostra_manager* out = nullptr;
         return ostra_manager_open_file("no such folder/features.xml", "", "", "", 0, &out, error);
       },
       "cannot open file"},
      {"missing file, process-wide",
       [](ostra_error* error) {
         return ostra_init_from_file_ex("no such folder/features.xml", "", "", "", 0, error);
       },
       "cannot open file"},
      {"NULL path",
       [](ostra_error* error) {
         ostra_manager* out = nullptr;
         return ostra_manager_open_file(nullptr, "", "", "", 0, &out, error);
       },
       "no configuration given"},
      {"NULL data of nonzero size",
       [](ostra_error* error) {
         ostra_manager* out = nullptr;
         return ostra_manager_open_memory(nullptr, 3, "", "", "", 0, &out, error);
       },
       "no configuration given"},
      {"size above PTRDIFF_MAX",
       [](ostra_error* error) {
         ostra_manager* out = nullptr;
         return ostra_manager_open_memory(kDocument, static_cast<size_t>(PTRDIFF_MAX) + 1, "", "",
                                          "", 0, &out, error);
       },
       "size above PTRDIFF_MAX"},
      {"largest size, process-wide",
       [](ostra_error* error) {
         return ostra_init_from_memory_ex(kDocument, SIZE_MAX, "", "", "", 0, error);
       },
       "size above PTRDIFF_MAX"},
      {"no place for the handle",
       [](ostra_error* error) {
         return ostra_manager_open_memory(kDocument, sizeof kDocument - 1, "", "", "", 0, nullptr,
                                          error);
       },
       "no pointer for the handle given"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ostra_error error = StaleError();
    EXPECT_EQ(c.call(&error), OSTRA_ERR_PARAM);
    ExpectError(error, OSTRA_ERR_PARAM, 0, c.message);
    EXPECT_EQ(c.call(nullptr), OSTRA_ERR_PARAM);
  }
  EXPECT_EQ(ostra_init_from_memory(kDocument, SIZE_MAX, "", "", "", 0), OSTRA_ERR_PARAM);
  // Nothing was published by the failed inits.
  EXPECT_EQ(ostra_init_from_memory(nullptr, 0, "", "", "", 0), OSTRA_OK);
  EXPECT_EQ(ostra_is_feature_enabled("Anything"), 1) << "the init after them built a manager";
  ostra_deinit();
}

// A size above what a string holds but not above PTRDIFF_MAX is no
// rejected document but a load that cannot be done: 'CANT', said plainly
// rather than with the standard library's internal function name.
TEST(CLoadErrorTest, SizesNoStringHoldsCannotBeLoaded) {
  static const char kDocument[] = "<Features/>";
  const size_t size = static_cast<size_t>(PTRDIFF_MAX);
  if (std::string().max_size() >= size) GTEST_SKIP() << "every size up to PTRDIFF_MAX fits";
  ostra_error error = StaleError();
  EXPECT_EQ(ostra_init_from_memory_ex(kDocument, size, "", "", "", 0, &error), OSTRA_ERR_CANT);
  ExpectError(error, OSTRA_ERR_CANT, 0, "configuration too large to hold in memory");
  ostra_manager* manager = nullptr;
  error = StaleError();
  EXPECT_EQ(ostra_manager_open_memory(kDocument, size, "", "", "", 0, &manager, &error),
            OSTRA_ERR_CANT);
  ExpectError(error, OSTRA_ERR_CANT, 0, "configuration too large to hold in memory");
  EXPECT_EQ(manager, nullptr);
}

TEST(CLoadErrorTest, InitAfterAManagerExistsReadsNothing) {
  static const char kBroken[] = "<Features>";
  ASSERT_EQ(ostra_init_from_memory(nullptr, 0, "", "", "", 0), OSTRA_OK);
  ostra_error error = StaleError();
  static const char kNothingRead[] =
      "a process-wide manager exists already: nothing was read (call ostra_deinit first to "
      "replace it)";
  EXPECT_EQ(ostra_manager_exists(), 1);
  EXPECT_EQ(ostra_init_from_memory_ex(kBroken, sizeof kBroken - 1, "", "", "", 0, &error),
            OSTRA_OK);
  ExpectError(error, OSTRA_OK, 0, kNothingRead);
  error = StaleError();
  EXPECT_EQ(ostra_init_from_file_ex("no such folder/features.xml", "", "", "", 0, &error),
            OSTRA_OK);
  ExpectError(error, OSTRA_OK, 0, kNothingRead);
  EXPECT_EQ(ostra_is_feature_enabled("Anything"), 1) << "the first manager still answers";
  ostra_deinit();
  EXPECT_EQ(ostra_manager_exists(), 0);
}

TEST(CLoadErrorTest, InitAfterAStrayQueryReadsNothing) {
  // The stray query built the default manager, so the init cannot count.
  EXPECT_EQ(ostra_manager_exists(), 0);
  EXPECT_EQ(ostra_is_feature_enabled("Anything"), 0);
  EXPECT_EQ(ostra_manager_exists(), 1);
  ostra_error error = StaleError();
  EXPECT_EQ(ostra_init_from_memory_ex(nullptr, 0, "", "", "", 0, &error), OSTRA_OK);
  EXPECT_NE(std::strstr(error.message, "nothing was read"), nullptr) << error.message;
  EXPECT_EQ(ostra_is_feature_enabled("Anything"), 0) << "the default manager still answers";
  ostra_deinit();
}

const char kDocument[] =
    "<Features>"
    "<Feature name='Tools' enabled='1'><Features>"
    "<Feature name='Ruler' enabled='1'/><Feature name='Grid' enabled='0'/>"
    "</Features><Properties><Property name='unit' value='mm'/></Properties></Feature>"
    "<Feature name='Print' enabled='0'><Features><Feature name='Duplex' enabled='1'/></Features>"
    "</Feature>"
    "<Feature name='OnlineServices' enabled='1'><Features><Feature name='Chat' enabled='1'/>"
    "</Features></Feature>"
    "<Feature name='Canvas' enabled='0'/>"
    "</Features>";

ostra_manager* OpenDocument(const char* document, int options) {
  ostra_manager* manager = nullptr;
  EXPECT_EQ(ostra_manager_open_memory(document, std::strlen(document), "win64", "en_US", "pro",
                                      options, &manager, nullptr),
            OSTRA_OK);
  return manager;
}

std::vector<std::pair<std::string, std::string>> PropertiesOf(const ostra_manager* manager,
                                                              const char* path) {
  std::vector<std::pair<std::string, std::string>> seen;
  size_t count = 99;
  EXPECT_EQ(
      ostra_manager_get_feature_properties(
          manager, path,
          [](void* context, const char* name, const char* value) {
            static_cast<std::vector<std::pair<std::string, std::string>>*>(context)->emplace_back(
                name, value);
          },
          &seen, &count),
      OSTRA_OK);
  EXPECT_EQ(count, seen.size());
  return seen;
}

TEST(CHandleTest, HandlesAreIndependentOfEachOtherAndOfTheProcessWideManager) {
  static const char kOther[] = "<Features><Feature name='Other' enabled='1'/></Features>";
  ostra_manager* first = OpenDocument(kDocument, 0);
  ostra_manager* second = OpenDocument(kOther, 0);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(ostra_manager_is_feature_enabled(first, "Tools"), 1);
  EXPECT_EQ(ostra_manager_is_feature_enabled(first, "Other"), 0);
  EXPECT_EQ(ostra_manager_is_feature_enabled(second, "Other"), 1);
  EXPECT_EQ(ostra_manager_is_feature_enabled(second, "Tools"), 0);

  EXPECT_EQ(ostra_manager_set_feature_enabled(second, "Tools/Ruler", 1), OSTRA_OK);
  EXPECT_EQ(ostra_manager_set_feature_enabled(first, "Tools", 0), OSTRA_OK);
  EXPECT_EQ(ostra_manager_is_feature_enabled(second, "Tools/Ruler"), 1);
  EXPECT_EQ(ostra_manager_is_feature_enabled(first, "Tools/Ruler"), 0);
  EXPECT_TRUE(PropertiesOf(first, "Tools").empty());
  EXPECT_EQ(ostra_manager_set_feature_enabled(first, "Tools", 1), OSTRA_OK);
  EXPECT_EQ(PropertiesOf(first, "Tools"),
            (std::vector<std::pair<std::string, std::string>>{{"unit", "mm"}}));

  // Opening handles built no process-wide manager: this init still reads
  // its document.
  EXPECT_EQ(ostra_init_from_memory(kOther, sizeof kOther - 1, "", "", "", 0), OSTRA_OK);
  EXPECT_EQ(ostra_is_feature_enabled("Other"), 1);
  ostra_deinit();
  EXPECT_EQ(ostra_manager_is_feature_enabled(first, "Tools"), 1) << "deinit leaves handles";
  ostra_manager_close(second);
  EXPECT_EQ(ostra_manager_is_feature_enabled(first, "Tools/Ruler"), 1);
  ostra_manager_close(first);
}

TEST(CHandleTest, NullHandlesAndArguments) {
  ostra_manager* manager = OpenDocument(kDocument, 0);
  ostra_explanation explanation;
  size_t count = 99;
  const ostra_property_visitor ignore = [](void*, const char*, const char*) {};
  EXPECT_EQ(ostra_manager_is_feature_enabled(nullptr, "Tools"), 0);
  EXPECT_EQ(ostra_manager_is_feature_enabled(manager, nullptr), 0);
  EXPECT_EQ(ostra_manager_set_feature_enabled(nullptr, "Tools", 1), OSTRA_ERR_PARAM);
  EXPECT_EQ(ostra_manager_set_feature_enabled(manager, nullptr, 1), OSTRA_ERR_PARAM);
  EXPECT_EQ(ostra_manager_get_feature_properties(nullptr, "Tools", ignore, nullptr, &count),
            OSTRA_ERR_PARAM);
  EXPECT_EQ(count, 0u);
  EXPECT_EQ(ostra_manager_get_feature_properties(manager, "Tools", nullptr, nullptr, nullptr),
            OSTRA_ERR_PARAM);
  explanation.reason = 77;
  EXPECT_EQ(ostra_manager_explain_feature(nullptr, "Tools", &explanation), OSTRA_ERR_PARAM);
  EXPECT_EQ(explanation.reason, 0);
  EXPECT_EQ(ostra_manager_explain_feature(manager, nullptr, &explanation), OSTRA_ERR_PARAM);
  EXPECT_EQ(ostra_manager_explain_feature(manager, "Tools", nullptr), OSTRA_ERR_PARAM);
  EXPECT_EQ(ostra_explain_feature(nullptr, &explanation), OSTRA_ERR_PARAM);
  EXPECT_EQ(ostra_explain_feature("Tools", nullptr), OSTRA_ERR_PARAM);
  ostra_manager_close(nullptr);
  ostra_manager_close(manager);
}

// One explanation and the query beside it, for a handle or for the
// process-wide manager.
struct Explained {
  ostra_explanation explanation;
  int enabled;
};

// A step of the explanation walk: an optional change, then a query.
struct ExplainStep {
  const char* set;  // the path to change first, or null
  int setTo;
  const char* path;
  int enabled;
  int reason;
  const char* decidedBy;
  bool needsBundledLists;  // names paths of the bundled built-in lists
};

// The walk runs with option bit 0 set. The bundled lists hold 'Canvas'
// always-on and 'OnlineServices' suppressible.
const ExplainStep kExplainSteps[] = {
    {nullptr, 0, "Tools/Ruler", 1, OSTRA_REASON_OWN_STATE, "Tools/Ruler", false},
    {nullptr, 0, "Tools/Grid", 0, OSTRA_REASON_OWN_STATE, "Tools/Grid", false},
    {nullptr, 0, "Tools/Nothing", 0, OSTRA_REASON_NOT_STORED, "Tools/Nothing", false},
    {nullptr, 0, "Nowhere/At/All", 0, OSTRA_REASON_NOT_STORED, "Nowhere/At/All", false},
    {nullptr, 0, "Print/Duplex", 0, OSTRA_REASON_ANCESTOR_DISABLED, "Print", false},
    {nullptr, 0, "Canvas", 1, OSTRA_REASON_ALWAYS_ON, "Canvas", true},
    {nullptr, 0, "OnlineServices", 0, OSTRA_REASON_SUPPRESSED, "OnlineServices", true},
    {nullptr, 0, "OnlineServices/Chat", 0, OSTRA_REASON_SUPPRESSED, "OnlineServices", true},
    {"Tools", 0, "Tools/Ruler", 0, OSTRA_REASON_ANCESTOR_DISABLED, "Tools", false},
    {"Tools", 0, "Tools", 0, OSTRA_REASON_OWN_STATE, "Tools", false},
    {"Tools/Ruler", 1, "Tools/Ruler", 1, OSTRA_REASON_OWN_STATE, "Tools/Ruler", false},
    {"Tools/Ruler", 1, "Tools", 1, OSTRA_REASON_OWN_STATE, "Tools", false},
    {"Print/Duplex/Booklet", 1, "Print/Duplex", 1, OSTRA_REASON_OWN_STATE, "Print/Duplex", false},
    {"Canvas", 0, "Canvas", 1, OSTRA_REASON_ALWAYS_ON, "Canvas", true},
    {"OnlineServices/Chat", 1, "OnlineServices/Chat", 0, OSTRA_REASON_SUPPRESSED, "OnlineServices",
     true},
};

void ExpectExplained(const Explained& got, const ExplainStep& step) {
  EXPECT_EQ(got.explanation.enabled, got.enabled) << "the explanation's answer is the query's";
  EXPECT_EQ(got.enabled, step.enabled);
  EXPECT_EQ(got.explanation.reason, step.reason);
  ASSERT_NE(got.explanation.decided_by, nullptr);
  EXPECT_EQ(std::string(got.explanation.decided_by, got.explanation.decided_by_size),
            step.decidedBy);
  EXPECT_EQ(std::strlen(got.explanation.decided_by), got.explanation.decided_by_size);
}

template <class Set, class Explain>
void WalkExplanations(Set set, Explain explain) {
  for (const ExplainStep& step : kExplainSteps) {
    SCOPED_TRACE(std::string(step.set != nullptr ? step.set : "") + " then " + step.path);
#if !OSTRA_BUNDLED_FEATURE_LISTS
    if (step.needsBundledLists) continue;
#endif
    if (step.set != nullptr) {
      ASSERT_EQ(set(step.set, step.setTo), OSTRA_OK);
    }
    ExpectExplained(explain(step.path), step);
  }
}

TEST(CExplainTest, EachReasonThroughAHandle) {
  ostra_manager* manager = OpenDocument(kDocument, 1);
  ASSERT_NE(manager, nullptr);
  WalkExplanations(
      [&](const char* path, int enabled) {
        return ostra_manager_set_feature_enabled(manager, path, enabled);
      },
      [&](const char* path) {
        Explained got{};
        EXPECT_EQ(ostra_manager_explain_feature(manager, path, &got.explanation), OSTRA_OK);
        got.enabled = ostra_manager_is_feature_enabled(manager, path);
        return got;
      });
  ostra_manager_close(manager);
}

TEST(CExplainTest, EachReasonThroughTheProcessWideManager) {
  ASSERT_EQ(ostra_init_from_memory(kDocument, sizeof kDocument - 1, "win64", "en_US", "pro", 1),
            OSTRA_OK);
  WalkExplanations(ostra_set_feature_enabled, [](const char* path) {
    Explained got{};
    EXPECT_EQ(ostra_explain_feature(path, &got.explanation), OSTRA_OK);
    got.enabled = ostra_is_feature_enabled(path);
    return got;
  });
  ostra_deinit();
}

TEST(CExplainTest, ManagersWithoutAConfiguration) {
  ostra_manager* manager = nullptr;
  ASSERT_EQ(ostra_manager_open_memory(nullptr, 0, "", "", "", 1, &manager, nullptr), OSTRA_OK);
  ostra_explanation explanation;
  ASSERT_EQ(ostra_manager_explain_feature(manager, "Tools/Ruler", &explanation), OSTRA_OK);
  ExpectExplained(
      {explanation, ostra_manager_is_feature_enabled(manager, "Tools/Ruler")},
      {nullptr, 0, "Tools/Ruler", 1, OSTRA_REASON_NO_CONFIGURATION, "Tools/Ruler", false});
  ostra_manager_close(manager);

  // The default manager, which a query builds without an init, has a
  // configuration of nothing: only the built-in lists enable.
  ASSERT_EQ(ostra_explain_feature("Tools", &explanation), OSTRA_OK);
  ExpectExplained({explanation, ostra_is_feature_enabled("Tools")},
                  {nullptr, 0, "Tools", 0, OSTRA_REASON_NOT_STORED, "Tools", false});
  ostra_deinit();
}

TEST(CVersionTest, NumberAndBuildIdentity) {
  // Compared without casts: the macro must have the function's type.
  EXPECT_EQ(ostra_version_number(), OSTRA_FEATURE_MANAGER_VERSION_NUMBER);
  EXPECT_EQ(OSTRA_FEATURE_MANAGER_VERSION_NUMBER, OSTRA_FEATURE_MANAGER_VERSION_MAJOR * 1000000UL +
                                                      OSTRA_FEATURE_MANAGER_VERSION_MINOR * 1000UL +
                                                      OSTRA_FEATURE_MANAGER_VERSION_PATCH);
  const std::string id = ostra_build_id();
  EXPECT_EQ(id.rfind(std::string(OSTRA_FEATURE_MANAGER_VERSION_STRING) + "+always-on.", 0), 0u)
      << id;
  EXPECT_EQ(ostra_build_id(), ostra_build_id()) << "one static string";
}

}  // namespace
