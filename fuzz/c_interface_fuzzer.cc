// Drives the C interface as a binding or a plugin host does: a sequence of
// calls over four handle slots and the process-wide manager, in every form
// (the 1.1 functions and the 1.2 ones beside them). Each open handle is
// shadowed by the C++ manager built from the same bytes and context, and
// every answer of the C interface must be the one that manager gives; what
// the C interface adds (lengths, copies into the caller's buffer, the
// closed-handle mark, the sizes the caller gives, the order of the visit)
// is checked against the plain rules it promises.
//
// Input layout: a document, then optionally a 0x01 byte and a program.
// Without a program a fixed one (kFixedProgram) runs over the document.
// The program is read a byte at a time, each operation taking the bytes it
// needs (a byte past the end reads as 0), for at most 64 operations:
//   op slot ...   op % kOperations picks the operation, slot % 4 the handle
// Documents are the input's own and three built in; paths come from the
// shadow manager's own paths (with a suffix, sometimes a NUL byte) or are
// read from the program.
//
// It aborts when an answer differs, a call crashes or a result code is not
// one the header names for that call. 'CANT' aborts too: the fuzzer never
// runs out of memory.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <istream>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <boost/property_tree/xml_parser.hpp>

#include "config/text_buffer.h"
#include "ostra/feature_manager_c.h"
#include "state/feature_decision.h"
#include "state/feature_manager_impl.h"

namespace {

[[noreturn]] void Fail(const char* what) {
  std::fprintf(stderr, "C interface fuzzer: %s\n", what);
  std::abort();
}

void Check(bool condition, const char* what) {
  if (!condition) Fail(what);
}

const std::string kBuiltInDocuments[] = {
    // Nesting, both kinds of entry, properties with a repeated name.
    "<Features>\n"
    "  <Feature name='Reports' enabled='1'>\n"
    "    <Configs><Disable platform='mac-all'/></Configs>\n"
    "    <Properties><Property name='formats' value='pdf,csv'/>"
    "<Property name='formats' value='xlsx'/><Property name='limit' value=''/></Properties>\n"
    "    <Features>\n"
    "      <Feature name='Export' enabled='1'/>\n"
    "      <Feature name='Schedule'><Configs><Enable language='de_DE'/></Configs></Feature>\n"
    "    </Features>\n"
    "  </Feature>\n"
    "  <Feature name='Tools' enabled='1'><Properties><Property name='unit' value='mm'/>"
    "</Properties></Feature>\n"
    "  <Feature name='OnlineServices' enabled='1'><Features><Feature name='Sync' enabled='1'/>"
    "</Features></Feature>\n"
    "</Features>\n",
    // Lenient reading takes what strict loading refuses.
    "<Features><Feature name='A' enabled='1' enabled='0'/><Feature name='B' enabled='1'>"
    "</Features>",
    // No configuration at all.
    "",
};

struct HostContext {
  const char* platform;
  const char* language;
  const char* licensing;
};

const HostContext kContexts[] = {
    {"win64", "en_US", "pro"},
    {"mac64", "de_DE", ""},
    {"", "", ""},
    {nullptr, "fr_FR", "trial"},
};

std::string ContextString(const char* text) { return text != nullptr ? text : std::string(); }

// The program's bytes, one at a time; past the end each reads as 0.
class Program {
 public:
  explicit Program(std::string_view bytes) : bytes_(bytes) {}
  bool Done() const { return at_ >= bytes_.size(); }
  std::uint8_t Byte() { return Done() ? 0 : static_cast<std::uint8_t>(bytes_[at_++]); }
  std::string Bytes(std::size_t count) {
    const std::string_view taken = bytes_.substr(std::min(at_, bytes_.size()), count);
    at_ += taken.size();
    return std::string(taken);
  }

 private:
  std::string_view bytes_;
  std::size_t at_ = 0;
};

// A handle and the C++ manager that shadows it.
struct Slot {
  ostra_manager* handle = nullptr;
  std::unique_ptr<ostra::FeatureManagerImpl> model;
};

// The C++ manager built from `document` as the memory forms build theirs;
// null with `code` 'PARM' where the reader rejects it.
std::unique_ptr<ostra::FeatureManagerImpl> BuildModel(const std::string& document,
                                                      const HostContext& context, int options,
                                                      int& code) {
  code = OSTRA_OK;
  try {
    ostra::TextBuffer buffer(document);
    std::istream stream(&buffer);
    return std::make_unique<ostra::FeatureManagerImpl>(stream, ContextString(context.platform),
                                                       ContextString(context.language),
                                                       ContextString(context.licensing), options);
  } catch (const boost::property_tree::xml_parser_error&) {
    code = OSTRA_ERR_PARAM;
  } catch (...) {
    Fail("the C++ manager failed otherwise than by rejecting the document");
  }
  return nullptr;
}

// Closed handles the library still keeps (it keeps each for the next 64
// closes in the process, so they are counted across inputs) and the close
// after which each goes.
struct ClosedHandle {
  ostra_manager* handle;
  std::uint64_t closedAt;
};
std::vector<ClosedHandle> recentlyClosed;
std::uint64_t closes = 0;
constexpr std::uint64_t kKeptCloses = 60;  // below the library's 64, to be sure

void Close(Slot& slot) {
  if (slot.handle != nullptr) {
    recentlyClosed.push_back({slot.handle, closes});
    ++closes;
  }
  ostra_manager_close(slot.handle);
  slot.handle = nullptr;
  slot.model.reset();
  recentlyClosed.erase(std::remove_if(recentlyClosed.begin(), recentlyClosed.end(),
                                      [](const ClosedHandle& closed) {
                                        return closes - closed.closedAt > kKeptCloses;
                                      }),
                       recentlyClosed.end());
}

// What the 1.1 functions read of a path: up to its first NUL.
std::string UpToNul(const std::string& path) { return path.substr(0, path.find('\0')); }

class Run {
 public:
  Run(std::string document, std::string_view program)
      : document_(std::move(document)), program_(program) {}

  void Execute();

  // The program run over a document given alone: the document leniently
  // in slot 0 and strictly in slot 1, the first built-in one in slot 2,
  // and every operation on them.
  static const std::string& FixedProgram();

 private:
  enum Operation {
    kOpen,
    kClose,
    kQuery,
    kSet,
    kProperties,
    kProperty,
    kExplain,
    kVisit,
    kClosedHandle,
    kInit,
    kProcessQuery,
    kDeinit,
    kMisuse,
    kMissingFile,
    kNames,
    kOperations
  };

  const std::string& Document() {
    const std::uint8_t pick = program_.Byte() % 4;
    return pick == 0 ? document_ : kBuiltInDocuments[pick - 1];
  }
  const HostContext& Context() { return kContexts[program_.Byte() % 4]; }
  std::string Path(const ostra::FeatureManagerImpl* model);

  void Operate(Operation operation, Slot& slot);
  void Open(Slot& slot);
  void CheckLoadError(const std::string& document, int result, const ostra_load_error& error);
  void Query(Slot& slot, const std::string& path);
  void Set(Slot& slot, const std::string& path, bool enabled);
  void Properties(Slot& slot, const std::string& path);
  void Property(Slot& slot, const std::string& path);
  void Explain(Slot& slot, const std::string& path);
  void Visit(Slot& slot);
  void UseClosedHandle();
  void Init();
  void ProcessQuery();
  void Misuse(Slot& slot);
  void MissingFile();
  void Names();

  std::string document_;
  Program program_;
  Slot slots_[4];
  // The process-wide manager's shadow, once one exists.
  std::unique_ptr<ostra::FeatureManagerImpl> processModel_;
};

const std::string& Run::FixedProgram() {
  static const std::string program = [] {
    // One operation a row: its code, the slot, then the bytes it reads.
    // clang-format off
    const std::uint8_t bytes[] = {
        kOpen, 0, 0, 0, 0, 0,                   // the input, leniently
        kOpen, 1, 0, 1, 1, 0,                   // the input, strictly, for mac64
        kOpen, 2, 1, 0, 0, 0,                   // the first built-in document
        kQuery, 0, 0, 3,                        // a path of the input
        kQuery, 2, 1, 1,                        // with a NUL in it
        kVisit, 0, 0,                           // every path
        kVisit, 2, 2,                           // stopped after two
        kProperties, 2, 1, 3,                   // a feature's properties
        kProperty, 2, 1, 3, 0, 4,               // one of them, cut to 3 bytes
        kExplain, 0, 2, 3,                      // why a path reads so
        kExplain, 2, 3, 2,                      // and half of another
        kSet, 2, 1, 0, 3, 0,                    // switched on
        kSet, 0, 0, 4, 0, 1,                    // and off
        kVisit, 2, 0,
        kClose, 1,
        kClosedHandle, 0, 0, 1,                 // used and closed again
        kInit, 0, 0, 0, 0,                      // the _ex form
        kInit, 0, 1, 1, 1,                      // the plain one, which reads nothing
        kProcessQuery, 0, 0, 3, 1, 1,
        kMissingFile, 0, 1, 0,                  // beside the manager
        kDeinit, 0,
        kProcessQuery, 0, 5, 3, 0,              // a stray query
        kDeinit, 0,
        kMissingFile, 0, 0, 1,                  // without one
        kMisuse, 0, 0, 3, 4,
        kMisuse, 3, 1, 7, 9,
        kNames, 0, 0x50, 0x41, 0x52, 0x4D,      // 'PARM'
    };
    // clang-format on
    return std::string(reinterpret_cast<const char*>(bytes), sizeof bytes);
  }();
  return program;
}

std::string Run::Path(const ostra::FeatureManagerImpl* model) {
  const std::uint8_t pick = program_.Byte();
  if (pick >= 0x80 || model == nullptr) return program_.Bytes(pick & 0x1F);
  std::vector<const std::string*> known;
  for (const auto& entry : model->feature_states()) known.push_back(&entry.first);
  for (const std::string& path : model->always_on_features()) known.push_back(&path);
  for (const std::string& path : model->suppressible_features()) known.push_back(&path);
  if (known.empty()) return std::string();
  std::string path = *known[pick % known.size()];
  switch (program_.Byte() % 6) {
    case 0:
      return path + "/x";
    case 1:
      return path + std::string("\0/x", 3);
    case 2:
      return path.substr(0, path.size() / 2);
    default:
      return path;
  }
}

void Run::Execute() {
  ostra_deinit();
  // Longer sequences find little more and slow the search down.
  constexpr int kMaxOperations = 64;
  for (int done = 0; done < kMaxOperations && !program_.Done(); ++done) {
    const Operation operation = static_cast<Operation>(program_.Byte() % kOperations);
    Operate(operation, slots_[program_.Byte() % 4]);
  }
  for (Slot& slot : slots_) Close(slot);
  ostra_deinit();
  Check(ostra_manager_exists() == 0, "a manager exists after ostra_deinit");
}

void Run::Operate(Operation operation, Slot& slot) {
  switch (operation) {
    case kOpen:
      return Open(slot);
    case kClose:
      return Close(slot);
    case kQuery:
      return Query(slot, Path(slot.model.get()));
    case kSet: {
      const bool enabled = (program_.Byte() & 1) != 0;
      return Set(slot, Path(slot.model.get()), enabled);
    }
    case kProperties:
      return Properties(slot, Path(slot.model.get()));
    case kProperty:
      return Property(slot, Path(slot.model.get()));
    case kExplain:
      return Explain(slot, Path(slot.model.get()));
    case kVisit:
      return Visit(slot);
    case kClosedHandle:
      return UseClosedHandle();
    case kInit:
      return Init();
    case kProcessQuery:
      return ProcessQuery();
    case kDeinit:
      ostra_deinit();
      processModel_.reset();
      return Check(ostra_manager_exists() == 0, "a manager exists after ostra_deinit");
    case kMisuse:
      return Misuse(slot);
    case kMissingFile:
      return MissingFile();
    case kNames:
      return Names();
    case kOperations:
      break;
  }
}

// The place a rejection names is 1 plus the line feeds before its byte.
void Run::CheckLoadError(const std::string& document, int result, const ostra_load_error& error) {
  Check(error.code == result, "the load error's code is not the result");
  if (result == OSTRA_OK) {
    Check(error.line == 0 && error.column == 0 && error.offset == 0 && error.system_code == 0 &&
              error.message[0] == '\0',
          "a successful open left a load error");
    return;
  }
  Check(result == OSTRA_ERR_PARAM, "an open of memory failed otherwise than by 'PARM'");
  Check(error.message[0] != '\0', "a rejection without a message");
  Check(std::memchr(error.message, '\0', sizeof error.message) != nullptr,
        "the message is not terminated");
  Check(error.offset <= document.size(), "the fault's offset lies past the document");
  if (error.offset != 0) {
    const auto end = document.begin() + static_cast<std::ptrdiff_t>(error.offset);
    Check(error.line == 1 + static_cast<std::uint64_t>(std::count(document.begin(), end, '\n')),
          "the line is not 1 plus the line feeds before the fault");
    Check(error.column != 0, "a fault at a known byte without a column");
  }
}

void Run::Open(Slot& slot) {
  Close(slot);
  const std::string& document = Document();
  const HostContext& context = Context();
  const std::uint8_t how = program_.Byte();
  const int options = static_cast<std::int8_t>(program_.Byte()) % 4;
  const bool strict = (how & 1) != 0;
  int modelCode = OSTRA_OK;
  std::unique_ptr<ostra::FeatureManagerImpl> model =
      BuildModel(document, context, options, modelCode);

  ostra_load_error error;
  std::memset(&error, 0x5A, sizeof error);
  error.struct_size = sizeof error;
  ostra_manager* handle = reinterpret_cast<ostra_manager*>(&slot);  // overwritten by the call
  const int result = ostra_manager_open_memory_ex(
      document.data(), document.size(), context.platform, context.language, context.licensing,
      options, strict ? OSTRA_OPEN_STRICT : 0u, &handle, &error);
  CheckLoadError(document, result, error);
  Check((result == OSTRA_OK) == (handle != nullptr), "the handle does not match the result");
  if (strict) {
    Check(result != OSTRA_OK || modelCode == OSTRA_OK, "strict loading took what leniency refuses");
    if (result != OSTRA_OK && modelCode == OSTRA_OK) {
      static const char* const kRules[] = {"end-tag-mismatch", "unexpanded-entity",
                                           "repeated-attribute", "ignored-top-level"};
      Check(std::any_of(std::begin(kRules), std::end(kRules),
                        [&error](const char* rule) {
                          return std::strncmp(error.message, rule, std::strlen(rule)) == 0;
                        }),
            "a strict refusal names no rule");
      Check(error.line != 0, "a strict refusal names no line");
    }
  } else {
    Check(result == modelCode, "the open and the C++ manager disagree");
    // The 1.1 form gives the same code, line and message.
    ostra_error legacy;
    ostra_manager* other = nullptr;
    const int legacyResult =
        ostra_manager_open_memory(document.data(), document.size(), context.platform,
                                  context.language, context.licensing, options, &other, &legacy);
    Check(legacyResult == result && legacy.code == result, "the 1.1 open gives another code");
    Check(result == OSTRA_OK ||
              (legacy.line == error.line && std::strcmp(legacy.message, error.message) == 0),
          "the 1.1 open names another place or reason");
    ostra_manager_close(other);
    if (other != nullptr) {
      recentlyClosed.push_back({other, closes});
      ++closes;
    }
  }
  if (result != OSTRA_OK) return;
  slot.handle = handle;
  slot.model = std::move(model);
}

void Run::Query(Slot& slot, const std::string& path) {
  const int answer = ostra_manager_is_feature_enabled_n(slot.handle, path.data(), path.size());
  if (slot.handle == nullptr) return Check(answer == 0, "a NULL handle reads enabled");
  Check(answer == (slot.model->IsFeatureEnabled(path) ? 1 : 0),
        "the _n query and the C++ manager disagree");
  const std::string cut = UpToNul(path);
  Check(ostra_manager_is_feature_enabled(slot.handle, path.c_str()) ==
            (slot.model->IsFeatureEnabled(cut) ? 1 : 0),
        "the 1.1 query and the C++ manager disagree");
}

void Run::Set(Slot& slot, const std::string& path, bool enabled) {
  const bool lengthForm = path.find('\0') != std::string::npos || (program_.Byte() & 1) != 0;
  const int result =
      lengthForm
          ? ostra_manager_set_feature_enabled_n(slot.handle, path.data(), path.size(), enabled)
          : ostra_manager_set_feature_enabled(slot.handle, path.c_str(), enabled ? 1 : 0);
  if (slot.handle == nullptr) return Check(result == OSTRA_ERR_PARAM, "a set on a NULL handle");
  Check(result == OSTRA_OK, "a set failed");
  slot.model->SetFeatureEnabled(path, enabled);
  Query(slot, path);
}

struct PropertyCollector {
  ostra::FeaturePropertyList seen;
  static void Visit(void* context, const char* name, const char* value) {
    static_cast<PropertyCollector*>(context)->seen.emplace_back(name, value);
  }
};

void Run::Properties(Slot& slot, const std::string& path) {
  PropertyCollector collector;
  std::size_t count = 99;
  const int result = ostra_manager_get_feature_properties_n(
      slot.handle, path.data(), path.size(), &PropertyCollector::Visit, &collector, &count);
  if (slot.handle == nullptr) {
    return Check(result == OSTRA_ERR_PARAM && count == 0 && collector.seen.empty(),
                 "properties of a NULL handle");
  }
  ostra::FeaturePropertyList expected;
  slot.model->GetFeatureProperties(path, expected);
  Check(result == OSTRA_OK && collector.seen == expected && count == expected.size(),
        "the _n properties and the C++ manager's differ");

  PropertyCollector legacy;
  const std::string cut = UpToNul(path);
  expected.clear();
  slot.model->GetFeatureProperties(cut, expected);
  Check(ostra_manager_get_feature_properties(slot.handle, path.c_str(), &PropertyCollector::Visit,
                                             &legacy, nullptr) == OSTRA_OK &&
            legacy.seen == expected,
        "the 1.1 properties and the C++ manager's differ");
}

void Run::Property(Slot& slot, const std::string& path) {
  // A name the feature has, or one read from the program.
  std::string name;
  const ostra::FeaturePropertyList* properties =
      slot.model != nullptr ? slot.model->PropertiesIfEnabled(path) : nullptr;
  const std::uint8_t pick = program_.Byte();
  if (properties != nullptr && !properties->empty() && pick < 0xC0) {
    name = (*properties)[pick % properties->size()].first;
  } else {
    name = program_.Bytes(pick % 8);
  }
  const std::size_t capacity = program_.Byte() % 34;
  char value[40];
  std::memset(value, 0x5A, sizeof value);
  std::size_t valueSize = 12345;
  const int result = ostra_manager_get_feature_property(
      slot.handle, path.data(), path.size(), name.data(), name.size(),
      capacity != 0 ? value : nullptr, capacity, &valueSize);
  for (std::size_t i = capacity; i < sizeof value; ++i) {
    Check(value[i] == 0x5A, "a property was written past the capacity");
  }
  if (slot.handle == nullptr) {
    return Check(result == OSTRA_ERR_PARAM && valueSize == 0, "a property of a NULL handle");
  }
  const std::string* first = nullptr;
  if (properties != nullptr) {
    for (const ostra::FeatureProperty& property : *properties) {
      if (property.first == name) {
        first = &property.second;
        break;
      }
    }
  }
  if (first == nullptr) {
    Check(result == OSTRA_NOT_FOUND && valueSize == 0 && (capacity == 0 || value[0] == '\0'),
          "a missing property was found");
    return;
  }
  Check(result == OSTRA_OK && valueSize == first->size(), "the property's full length");
  if (capacity == 0) return;
  const std::size_t copied = std::min(first->size(), capacity - 1);
  Check(std::memcmp(value, first->data(), copied) == 0 && value[copied] == '\0',
        "the property's value, cut to the capacity");
}

void Run::Explain(Slot& slot, const std::string& path) {
  ostra_decision decision;
  std::memset(&decision, 0x5A, sizeof decision);
  decision.struct_size = sizeof decision;
  const int result =
      ostra_manager_explain_feature_n(slot.handle, path.data(), path.size(), &decision);
  if (slot.handle == nullptr) {
    return Check(result == OSTRA_ERR_PARAM && decision.reason == 0, "explaining on a NULL handle");
  }
  const ostra::FeatureDecision expected = slot.model->ExplainFeature(path);
  Check(result == OSTRA_OK && decision.enabled == (expected.enabled ? 1 : 0) &&
            decision.enabled == (slot.model->IsFeatureEnabled(path) ? 1 : 0),
        "the _n explanation's answer");
  Check(decision.decided_by_size == expected.decidingPath.size() &&
            decision.decided_by_size <= path.size() &&
            path.compare(0, expected.decidingPath.size(), expected.decidingPath) == 0,
        "the deciding path is not a leading part of the path");
  Check(std::strncmp(ostra_reason_name(decision.reason), "OSTRA_REASON_", 13) == 0,
        "an explanation's reason without a name");

  // The 1.1 form on the same path, where it holds no NUL, agrees.
  if (path.find('\0') != std::string::npos) return;
  ostra_explanation legacy;
  Check(ostra_manager_explain_feature(slot.handle, path.c_str(), &legacy) == OSTRA_OK &&
            legacy.enabled == decision.enabled && legacy.reason == decision.reason &&
            legacy.decided_by_size == decision.decided_by_size &&
            std::memcmp(legacy.decided_by, path.data(), legacy.decided_by_size) == 0,
        "the 1.1 explanation and the _n one disagree");
  if (legacy.reason == OSTRA_REASON_NO_CONFIGURATION || legacy.reason == OSTRA_REASON_NOT_STORED) {
    Check(legacy.decided_by == path.c_str(), "decided_by is not the caller's path");
  }
}

struct FeatureCollector {
  const ostra_manager* handle;
  std::size_t stopAfter;
  std::vector<std::pair<std::string, int>> seen;

  static std::int32_t Visit(void* context, const char* path, std::size_t size,
                            std::int32_t enabled) {
    FeatureCollector& self = *static_cast<FeatureCollector*>(context);
    Check(path[size] == '\0', "a visited path is not terminated");
    self.seen.emplace_back(std::string(path, size), enabled);
    // The visitor may query the handle it visits.
    Check(ostra_manager_is_feature_enabled_n(self.handle, path, size) == enabled,
          "a visited answer differs from the query's");
    return self.seen.size() == self.stopAfter ? 1 : 0;
  }
};

void Run::Visit(Slot& slot) {
  FeatureCollector collector{slot.handle, static_cast<std::size_t>(program_.Byte() % 16), {}};
  std::size_t count = 99;
  const int result =
      ostra_manager_visit_features(slot.handle, &FeatureCollector::Visit, &collector, &count);
  if (slot.handle == nullptr) {
    return Check(result == OSTRA_ERR_PARAM && count == 0, "visiting a NULL handle");
  }
  Check(result == OSTRA_OK && count == collector.seen.size(), "the visit's count");
  const auto& states = slot.model->feature_states();
  const std::size_t expectedCalls =
      collector.stopAfter == 0 ? states.size() : std::min(collector.stopAfter, states.size());
  Check(collector.seen.size() == expectedCalls, "the visit stopped elsewhere");
  auto state = states.begin();
  for (std::size_t i = 0; i < collector.seen.size(); ++i, ++state) {
    const std::string& path = collector.seen[i].first;
    if (i > 0) Check(collector.seen[i - 1].first < path, "the visit is not in byte order");
    Check(path == state->first, "the visit and the C++ manager's paths differ");
    Check(collector.seen[i].second == (slot.model->IsFeatureEnabled(path) ? 1 : 0),
          "a visited answer differs from the C++ manager's");
  }
}

// A handle closed not long ago answers as a NULL one, and closes again
// without harm.
void Run::UseClosedHandle() {
  if (recentlyClosed.empty()) return;
  ostra_manager* const handle = recentlyClosed[program_.Byte() % recentlyClosed.size()].handle;
  Check(ostra_manager_is_feature_enabled(handle, "Reports") == 0,
        "a closed handle answers as a live one");
  Check(ostra_manager_set_feature_enabled_n(handle, "A", 1, 1) == OSTRA_ERR_PARAM,
        "a set on a closed handle");
  ostra_decision decision;
  decision.struct_size = sizeof decision;
  Check(ostra_manager_explain_feature_n(handle, "A", 1, &decision) == OSTRA_ERR_PARAM,
        "explaining on a closed handle");
  FeatureCollector collector{handle, 0, {}};
  Check(ostra_manager_visit_features(handle, &FeatureCollector::Visit, &collector, nullptr) ==
                OSTRA_ERR_PARAM &&
            collector.seen.empty(),
        "visiting a closed handle");
  Check(ostra_manager_get_feature_property(handle, "A", 1, "n", 1, nullptr, 0, nullptr) ==
            OSTRA_ERR_PARAM,
        "a property of a closed handle");
  if ((program_.Byte() & 1) != 0) ostra_manager_close(handle);
}

void Run::Init() {
  const std::string& document = Document();
  const HostContext& context = Context();
  const bool existed = ostra_manager_exists() != 0;
  Check(existed == (processModel_ != nullptr), "ostra_manager_exists is wrong");
  // The 1.1 form without an error struct, or the _ex form.
  const bool plain = (program_.Byte() & 1) != 0;
  ostra_error error;
  const int result =
      plain ? ostra_init_from_memory(document.data(), document.size(), context.platform,
                                     context.language, context.licensing, 0)
            : ostra_init_from_memory_ex(document.data(), document.size(), context.platform,
                                        context.language, context.licensing, 0, &error);
  if (plain) error.code = result;
  Check(error.code == result, "the init's error code is not its result");
  if (existed) {
    Check(
        result == OSTRA_OK && (plain || std::strstr(error.message, "nothing was read") != nullptr),
        "an init beside a manager does not say that it read nothing");
    return;
  }
  int modelCode = OSTRA_OK;
  std::unique_ptr<ostra::FeatureManagerImpl> model = BuildModel(document, context, 0, modelCode);
  Check(result == modelCode, "the init and the C++ manager disagree");
  Check((ostra_manager_exists() != 0) == (result == OSTRA_OK), "a failed init left a manager");
  if (result == OSTRA_OK) processModel_ = std::move(model);
}

void Run::ProcessQuery() {
  const std::string path = Path(processModel_.get());
  // A query without a manager builds the default one.
  if (processModel_ == nullptr) processModel_ = std::make_unique<ostra::FeatureManagerImpl>();
  const std::string cut = UpToNul(path);
  if ((program_.Byte() & 1) != 0) {
    const bool enabled = (program_.Byte() & 1) != 0;
    Check(ostra_set_feature_enabled(path.c_str(), enabled ? 1 : 0) == OSTRA_OK,
          "a process-wide set failed");
    processModel_->SetFeatureEnabled(cut, enabled);
  }
  Check(ostra_is_feature_enabled(path.c_str()) == (processModel_->IsFeatureEnabled(cut) ? 1 : 0),
        "the process-wide query and the C++ manager disagree");
  Check(ostra_manager_exists() == 1, "a query left no manager");
  PropertyCollector collector;
  ostra::FeaturePropertyList expected;
  processModel_->GetFeatureProperties(cut, expected);
  Check(ostra_get_feature_properties(path.c_str(), &PropertyCollector::Visit, &collector,
                                     nullptr) == OSTRA_OK &&
            collector.seen == expected,
        "the process-wide properties differ");
  ostra_explanation why;
  Check(ostra_explain_feature(path.c_str(), &why) == OSTRA_OK &&
            why.enabled == (processModel_->IsFeatureEnabled(cut) ? 1 : 0) &&
            why.decided_by_size == processModel_->ExplainFeature(cut).decidingPath.size(),
        "the process-wide explanation differs");
}

// Arguments the header says are refused, on any handle.
void Run::Misuse(Slot& slot) {
  ostra_manager* handle = reinterpret_cast<ostra_manager*>(&slot);
  ostra_load_error error;
  std::memset(&error, 0x5A, sizeof error);
  error.struct_size = sizeof error;
  Check(ostra_manager_open_memory_ex(nullptr, 3, nullptr, nullptr, nullptr, 0, 0, &handle,
                                     &error) == OSTRA_ERR_PARAM &&
            handle == nullptr && error.code == OSTRA_ERR_PARAM,
        "an open of NULL data");
  handle = reinterpret_cast<ostra_manager*>(&slot);
  Check(ostra_manager_open_memory_ex("<Features/>", 11, nullptr, nullptr, nullptr, 0,
                                     2u << (program_.Byte() % 31), &handle,
                                     &error) == OSTRA_ERR_PARAM &&
            handle == nullptr,
        "an unknown open flag");
  // A size too small for the code: nothing written.
  std::memset(&error, 0x5A, sizeof error);
  error.struct_size = program_.Byte() % 8;
  handle = reinterpret_cast<ostra_manager*>(&slot);
  const std::uint32_t small = error.struct_size;
  Check(ostra_manager_open_memory_ex("<Features/>", 11, nullptr, nullptr, nullptr, 0, 0, &handle,
                                     &error) == OSTRA_ERR_PARAM &&
            handle == nullptr && error.struct_size == small &&
            static_cast<unsigned char>(error.message[0]) == 0x5A,
        "a load error too small for its code");

  ostra_decision decision;
  decision.struct_size = program_.Byte() % sizeof decision;
  Check(ostra_manager_explain_feature_n(slot.handle, "A", 1, &decision) == OSTRA_ERR_PARAM,
        "a decision too small");
  Check(ostra_manager_visit_features(slot.handle, nullptr, nullptr, nullptr) == OSTRA_ERR_PARAM,
        "a visit without a visitor");
  Check(ostra_manager_get_feature_properties_n(slot.handle, "A", 1, nullptr, nullptr, nullptr) ==
            OSTRA_ERR_PARAM,
        "properties without a visitor");
  Check(ostra_manager_is_feature_enabled_n(slot.handle, nullptr, 1) == 0,
        "a NULL path with a length reads enabled");
  Check(ostra_manager_get_feature_property(slot.handle, "A", 1, nullptr, 1, nullptr, 0, nullptr) ==
            OSTRA_ERR_PARAM,
        "a NULL property name with a length");
}

void Run::MissingFile() {
  static const char kName[] = "ostra-fuzz-missing-folder/features.xml";
  ostra_manager* handle = nullptr;
  ostra_load_error error;
  error.struct_size = sizeof error;
  const std::uint32_t flags = (program_.Byte() & 1) != 0 ? OSTRA_OPEN_STRICT : 0u;
  Check(ostra_manager_open_file_ex(kName, "win64", "en_US", "pro", 0, flags, &handle, &error) ==
                OSTRA_ERR_PARAM &&
            handle == nullptr,
        "a missing file opened");
  static const char kExpected[] =
      "cannot open file 'ostra-fuzz-missing-folder/features.xml': no such file";
  Check(std::strncmp(error.message, kExpected, sizeof kExpected - 1) == 0 &&
            error.system_code != 0 && error.line == 0,
        "a missing file is not named as such");

  // The 1.1 forms say it in their own words.
  ostra_error legacy;
  handle = reinterpret_cast<ostra_manager*>(&error);
  Check(ostra_manager_open_file(kName, nullptr, nullptr, nullptr, 0, &handle, &legacy) ==
                OSTRA_ERR_PARAM &&
            handle == nullptr && std::strcmp(legacy.message, "cannot open file") == 0,
        "the 1.1 open of a missing file");
  const bool existed = ostra_manager_exists() != 0;
  const int result = (program_.Byte() & 1) != 0
                         ? ostra_init_from_file(kName, nullptr, nullptr, nullptr, 0)
                         : ostra_init_from_file_ex(kName, nullptr, nullptr, nullptr, 0, &legacy);
  // Beside a manager an init reads nothing, the file's absence included.
  Check(result == (existed ? OSTRA_OK : OSTRA_ERR_PARAM), "an init from a missing file");
  Check((ostra_manager_exists() != 0) == existed,
        "an init from a missing file changed the manager");
}

void Run::Names() {
  std::int32_t code = 0;
  for (int i = 0; i < 4; ++i) code = static_cast<std::int32_t>((code << 8) | program_.Byte());
  const char* const text = ostra_result_text(code);
  Check(text != nullptr && text[0] != '\0', "a result code without text");
  Check(ostra_reason_name(code) != nullptr, "a reason without a name");
  static const struct {
    int code;
    const char* word;
  } kNamed[] = {
      {OSTRA_ERR_PARAM, "('PARM')"}, {OSTRA_ERR_CANT, "('CANT')"}, {OSTRA_NOT_FOUND, "('NONE')"}};
  for (const auto& named : kNamed) {
    Check(std::strstr(ostra_result_text(named.code), named.word) != nullptr,
          "a result's text does not name it");
  }
  Check(ostra_version_number() == OSTRA_FEATURE_MANAGER_VERSION_NUMBER &&
            std::strcmp(ostra_version(), OSTRA_FEATURE_MANAGER_VERSION_STRING) == 0 &&
            std::strncmp(ostra_build_id(), ostra_version(), std::strlen(ostra_version())) == 0,
        "the version functions and the header disagree");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::size_t marker = input.find('\x01');
  Run run(std::string(input.substr(0, marker)), marker == std::string_view::npos
                                                    ? std::string_view(Run::FixedProgram())
                                                    : input.substr(marker + 1));
  run.Execute();
  return 0;
}
