// The shared table of cases (tests/data/binding_cases.json), run through
// the C library's handles, as every language's binding runs it. The table
// says how each case reads.

#include <gtest/gtest.h>

#include <boost/json/src.hpp>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "ostra/feature_manager_c.h"
#include "ostra/feature_manager_c_testing.hpp"

namespace {

namespace json = boost::json;

using Pairs = std::vector<std::pair<std::string, std::string>>;
using Features = std::vector<std::pair<std::string, bool>>;

// Reads the whole file as bytes, without newline translation. A file that does not open gives an
// empty text, which the parser rejects by throwing, so a missing table fails the test rather than
// passing with no cases.
json::value ReadTable() {
  std::ifstream in(OSTRA_BINDING_CASES, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return json::parse(text.str());
}

// Throws if the value is not a string, so a mistyped table entry fails the test.
std::string Text(const json::value& value) { return json::value_to<std::string>(value); }

// Gives null for a missing key and is meant for optional entries; required ones are read with
// at(), which throws. The pointer leads into the table and is valid as long as the table is.
const json::value* Find(const json::object& object, const char* key) {
  return object.if_contains(key);
}

// A missing context and a missing key both read as the empty string, so a case names just the
// settings that matter to it.
std::string ContextString(const json::object& testCase, const char* key) {
  const json::value* context = Find(testCase, "context");
  if (context == nullptr) return "";
  const json::value* value = context->as_object().if_contains(key);
  return value == nullptr ? "" : Text(*value);
}

// The four characters of a nonzero result code, first in the most
// significant byte.
int32_t CodeOf(const std::string& name) {
  uint32_t code = 0;
  // The cast keeps a character above 127 from being sign-extended over the bytes already shifted
  // in. "PARM" gives 0x5041524D.
  for (char c : name) code = (code << 8) | static_cast<unsigned char>(c);
  return static_cast<int32_t>(code);
}

// A case names its document, and the table stores that document as an array of lines. They are
// joined by a newline with none after the last: "<a>" and "</a>" become "<a>", a newline and
// "</a>". A case without a document gets an empty text.
std::string DocumentOf(const json::object& table, const json::object& testCase) {
  const json::value* name = Find(testCase, "document");
  if (name == nullptr) return "";
  std::string document;
  for (const json::value& line : table.at("documents").at(Text(*name)).as_array()) {
    if (!document.empty()) document += '\n';
    document += Text(line);
  }
  return document;
}

// The result codes are dropped: callers judge by the returned handle, which is null unless the
// open set it, and by `error`. The caller owns the handle and closes it.
ostra_manager* Open(const json::object& table, const json::object& testCase,
                    ostra_load_error& error) {
  const std::string platform = ContextString(testCase, "platform");
  const std::string language = ContextString(testCase, "language");
  const std::string licensing = ContextString(testCase, "licensing");
  const json::value* options = Find(testCase, "options");
  const json::value* strict = Find(testCase, "strict");
  const int32_t optionBits = options == nullptr ? 0 : static_cast<int32_t>(options->as_int64());
  // A missing "strict" and one that is false both mean no flags.
  const uint32_t flags = strict != nullptr && strict->as_bool() ? OSTRA_OPEN_STRICT : 0u;
  ostra_manager* manager = nullptr;
  error.struct_size = sizeof error;
  // A case that has both a file and an inline document is opened from the file.
  if (const json::value* file = Find(testCase, "document_file")) {
    const std::string path = std::string(OSTRA_TEST_DATA_DIR) + "/" + Text(*file);
    ostra_manager_open_file_ex(path.c_str(), platform.c_str(), language.c_str(), licensing.c_str(),
                               optionBits, flags, &manager, &error);
  } else {
    const std::string document = DocumentOf(table, testCase);
    ostra_manager_open_memory_ex(document.data(), document.size(), platform.c_str(),
                                 language.c_str(), licensing.c_str(), optionBits, flags, &manager,
                                 &error);
  }
  return manager;
}

// The position is compared as well as the code and text, so the bindings must agree on where a
// document is wrong. The JSON numbers are read as signed and cast to match the unsigned fields.
void CheckRejection(const json::object& expected, const ostra_load_error& error) {
  EXPECT_EQ(error.code, CodeOf(Text(expected.at("code"))));
  EXPECT_EQ(error.line, static_cast<uint64_t>(expected.at("line").as_int64()));
  EXPECT_EQ(error.column, static_cast<uint64_t>(expected.at("column").as_int64()));
  EXPECT_EQ(std::string(error.message), Text(expected.at("message")));
}

// Copies both strings into the Pairs behind `context`, so the list does not depend on the
// library's pointers after the callback returns.
void CollectProperty(void* context, const char* name, const char* value) {
  static_cast<Pairs*>(context)->emplace_back(name, value);
}

// Takes the path by its size instead of looking for a NUL, so a path with a NUL inside is compared
// whole.
int32_t CollectFeature(void* context, const char* path, size_t pathSize, int32_t enabled) {
  static_cast<Features*>(context)->emplace_back(std::string(path, pathSize), enabled != 0);
  return 0;
}

// Keeps the order of the table, which makes the comparison in CheckQuery one of order as well as
// content, duplicates included.
Pairs PairsOf(const json::value& list) {
  Pairs pairs;
  for (const json::value& pair : list.as_array()) {
    pairs.emplace_back(Text(pair.as_array().at(0)), Text(pair.as_array().at(1)));
  }
  return pairs;
}

// `expected` is a name and a value, where a null value means that the feature has no such
// property. That must come back as OSTRA_NOT_FOUND, which is distinct from an empty value.
void CheckProperty(const ostra_manager* manager, const std::string& path,
                   const json::array& expected) {
  const std::string name = Text(expected.at(0));
  char value[256];
  size_t size = 0;
  const int result = ostra_manager_get_feature_property(
      manager, path.data(), path.size(), name.data(), name.size(), value, sizeof value, &size);
  SCOPED_TRACE("property " + name);
  if (expected.at(1).is_null()) {
    EXPECT_EQ(result, OSTRA_NOT_FOUND);
  } else {
    ASSERT_EQ(result, OSTRA_OK);
    // The value is taken by the reported size, so that size must leave out a terminating NUL or
    // the strings would differ.
    EXPECT_EQ(std::string(value, size), Text(expected.at(1)));
  }
}

// Asks about one path in several ways, which must agree: the plain query and the explanation are
// both held against the same expected state.
void CheckQuery(const ostra_manager* manager, const json::object& query) {
  const std::string path = Text(query.at("path"));
  SCOPED_TRACE("path '" + path + "'");
  const bool enabled = query.at("enabled").as_bool();
  EXPECT_EQ(ostra_manager_is_feature_enabled_n(manager, path.data(), path.size()) != 0, enabled);

  ostra_decision decision;
  decision.struct_size = sizeof decision;
  ASSERT_EQ(ostra_manager_explain_feature_n(manager, path.data(), path.size(), &decision),
            OSTRA_OK);
  EXPECT_EQ(decision.enabled != 0, enabled);
  // The table stores the reason without its prefix, which is added here to match the C name.
  EXPECT_EQ(std::string(ostra_reason_name(decision.reason)),
            "OSTRA_REASON_" + Text(query.at("reason")));
  // The deciding path is reported as a length within the queried one: for "A/B/C", a size of 3
  // means "A/B". A size beyond the path would be cut short unnoticed by substr, hence this check
  // first.
  ASSERT_LE(decision.decided_by_size, path.size());
  EXPECT_EQ(path.substr(0, static_cast<size_t>(decision.decided_by_size)),
            Text(query.at("decided_by")));

  Pairs properties;
  size_t count = 0;
  ASSERT_EQ(ostra_manager_get_feature_properties_n(manager, path.data(), path.size(),
                                                   CollectProperty, &properties, &count),
            OSTRA_OK);
  EXPECT_EQ(properties, PairsOf(query.at("properties")));
  // The count must equal the number of callbacks made, not just the number the table expects.
  EXPECT_EQ(count, properties.size());
  if (const json::value* property = query.if_contains("property")) {
    CheckProperty(manager, path, property->as_array());
  }
}

// The features are compared in the order visited, so a change of the visiting order fails the
// case.
void CheckFeatures(const ostra_manager* manager, const json::array& expected) {
  Features features;
  ASSERT_EQ(ostra_manager_visit_features(manager, CollectFeature, &features, nullptr), OSTRA_OK);
  Features wanted;
  for (const json::value& feature : expected) {
    wanted.emplace_back(Text(feature.as_array().at(0)), feature.as_array().at(1).as_bool());
  }
  EXPECT_EQ(features, wanted);
}

using ostra::c_api::testing::Configuration;
using ostra::c_api::testing::FeatureOverride;
using ostra::c_api::testing::FeatureStates;
using ostra::c_api::testing::OverrideError;
using ostra::c_api::testing::OverrideExplanation;
using ostra::c_api::testing::OverrideStatus;

// Picks the source as Open does, file before inline document, but builds the description that
// FeatureOverride loads from. "strict" is not read here.
Configuration ConfigurationOf(const json::object& table, const json::object& testCase) {
  const std::string platform = ContextString(testCase, "platform");
  const std::string language = ContextString(testCase, "language");
  const std::string licensing = ContextString(testCase, "licensing");
  const json::value* options = Find(testCase, "options");
  const int optionBits = options == nullptr ? 0 : static_cast<int>(options->as_int64());
  if (const json::value* file = Find(testCase, "document_file")) {
    return Configuration::File(std::string(OSTRA_TEST_DATA_DIR) + "/" + Text(*file), platform,
                               language, licensing, optionBits);
  }
  return Configuration::Memory(DocumentOf(table, testCase), platform, language, licensing,
                               optionBits);
}

FeatureStates StatesOf(const json::array& list) {
  FeatureStates states;
  for (const json::value& state : list) {
    states.emplace_back(Text(state.as_array().at(0)), state.as_array().at(1).as_bool());
  }
  return states;
}

// A query without an "overridden" entry expects false, so a case has to mark just the paths that
// its override decides.
void CheckOverridden(const FeatureOverride& features, const json::object& query) {
  const std::string path = Text(query.at("path"));
  SCOPED_TRACE("path '" + path + "'");
  const json::value* overridden = query.if_contains("overridden");
  OverrideExplanation explanation;
  ASSERT_EQ(features.TryExplainFeature(path, explanation), OSTRA_OK);
  EXPECT_EQ(explanation.overridden, overridden != nullptr && overridden->as_bool());
}

// Both forms of the test override: the one filling an OverrideStatus and
// the one throwing.
void RunOverride(const json::object& table, const json::object& testCase) {
  const Configuration configuration = ConfigurationOf(table, testCase);
  const FeatureStates states = StatesOf(testCase.at("override").as_array());
  const json::value* refused = Find(testCase, "refused");
  {
    SCOPED_TRACE("without exceptions");
    OverrideStatus status;
    const FeatureOverride features(configuration, states, status);
    // A refused override is not a load error: the code must be OSTRA_OK even then, and the refusal
    // shows in `held` and `refusal`.
    ASSERT_EQ(status.error.code, OSTRA_OK) << status.error.message;
    EXPECT_EQ(status.held, refused == nullptr);
    if (refused != nullptr) {
      // After a refusal the message is checked and the queries of the case are not run.
      EXPECT_EQ(status.refusal.Message(), Text(*refused));
    } else if (const json::value* queries = Find(testCase, "queries")) {
      for (const json::value& query : queries->as_array()) {
        CheckQuery(features.manager().handle(), query.as_object());
        CheckOverridden(features, query.as_object());
      }
    }
  }
  SCOPED_TRACE("throwing");
  try {
    // The first override went out of scope with its block, so the two forms are never in force
    // together. If the constructor throws, the next line is skipped; reaching it means that no
    // refusal was expected.
    const FeatureOverride features(configuration, states);
    EXPECT_EQ(refused, nullptr) << "no OverrideError";
  } catch (const OverrideError& error) {
    // Must stop here when no refusal was expected, because `refused` is dereferenced below.
    ASSERT_NE(refused, nullptr) << error.what();
    EXPECT_STREQ(error.code(), "OVERRIDE");
    EXPECT_EQ(std::string(error.what()), Text(*refused));
  }
}

void RunCase(const json::object& table, const json::object& testCase) {
  // An override case is handled wholly by RunOverride, so its "set", "features" and "error"
  // entries would not be looked at.
  if (Find(testCase, "override") != nullptr) {
    RunOverride(table, testCase);
    return;
  }
  ostra_load_error error;
  ostra_manager* manager = Open(table, testCase, error);
  if (const json::value* rejection = Find(testCase, "error")) {
    EXPECT_EQ(manager, nullptr);
    CheckRejection(rejection->as_object(), error);
    // The handle should be null here; closing it all the same keeps one that was opened against
    // expectation from leaking.
    ostra_manager_close(manager);
    return;
  }
  // Leaves this case alone when it fails; the loop over the table goes on with the next one.
  ASSERT_NE(manager, nullptr) << error.message;
  // The sets come before the queries and the feature list, so both are expected to show the
  // changed states.
  if (const json::value* sets = Find(testCase, "set")) {
    for (const json::value& set : sets->as_array()) {
      const std::string path = Text(set.as_array().at(0));
      EXPECT_EQ(ostra_manager_set_feature_enabled_n(manager, path.data(), path.size(),
                                                    set.as_array().at(1).as_bool() ? 1 : 0),
                OSTRA_OK);
    }
  }
  if (const json::value* queries = Find(testCase, "queries")) {
    for (const json::value& query : queries->as_array()) CheckQuery(manager, query.as_object());
  }
  if (const json::value* features = Find(testCase, "features")) {
    CheckFeatures(manager, features->as_array());
  }
  ostra_manager_close(manager);
}

TEST(BindingCasesTest, EveryCaseOfTheSharedTable) {
  const json::value table = ReadTable();
  const json::array& cases = table.at("cases").as_array();
  // Without this, an empty list of cases would pass with nothing checked.
  ASSERT_FALSE(cases.empty());
  for (const json::value& entry : cases) {
    const json::object& testCase = entry.as_object();
    SCOPED_TRACE(Text(testCase.at("name")));
#ifndef OSTRA_BUNDLED_FEATURE_LISTS
    // A product's own lists answer these cases otherwise.
    if (const json::value* bundled = testCase.if_contains("needs_bundled_lists")) {
      // Without the bundled lists compiled in, a case marked as needing them is skipped; one whose
      // mark is false still runs.
      if (bundled->as_bool()) continue;
    }
#endif
    RunCase(table.as_object(), testCase);
  }
}

}  // namespace
