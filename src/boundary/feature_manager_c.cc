// The C interface: plain functions over the same manager code as the C++
// interface, with a process-wide manager of their own and managers behind
// handles.
//
// Nothing may leave these functions as an exception: a C caller has no way
// to catch one, so every function is noexcept and catches everything, and
// each failure becomes a result code.

#include "ostra/feature_manager_c.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <exception>
#include <istream>
#include <new>
#include <optional>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include <boost/property_tree/ptree.hpp>
#include <boost/property_tree/xml_parser.hpp>

#include "boundary/process_manager.h"
#include "config/configuration_file.h"
#include "config/configuration_reader.h"
#include "config/document_position.h"
#include "config/strict_reading.h"
#include "config/text_buffer.h"
#include "ostra/feature_manager.h"
#include "ostra/version.h"
#include "state/builtin_feature_lists.h"
#include "state/feature_decision.h"
#include "state/feature_manager_impl.h"

#ifdef _WIN32
#include <windows.h>

#include <vector>
#endif

static_assert(OSTRA_ERR_PARAM == ostra::kFeatureManagerErrParam, "one 'PARM' for both interfaces");
static_assert(OSTRA_ERR_CANT == ostra::kFeatureManagerErrCant, "one 'CANT' for both interfaces");

// What a handle stands for: a manager of its own, built in place, behind a
// mark that tells a live handle from a closed one.
struct ostra_manager {
  static constexpr std::uint32_t kLive = 0x6F4D6772;    // "oMgr"
  static constexpr std::uint32_t kClosed = 0x64656164;  // "dead"

  template <class... Arguments>
  explicit ostra_manager(Arguments&&... arguments) {
    features.emplace(std::forward<Arguments>(arguments)...);
    mark = kLive;
  }

  bool live() const noexcept { return mark == kLive; }

  std::uint32_t mark = 0;
  // Emptied by close, when the handle's own memory waits in the closed
  // handles' ring (ClosedHandles below) for a while before it is freed.
  std::optional<ostra::FeatureManagerImpl> features;
};

#ifdef OSTRA_C_PRIVATE_CXX_RUNTIME
namespace __gnu_cxx {
void __freeres();
}  // namespace __gnu_cxx
#endif

namespace {

#ifdef OSTRA_C_PRIVATE_CXX_RUNTIME
// The C++ runtime keeps an emergency pool for exceptions thrown when memory
// runs out (72 KB), allocated when the runtime starts and freed only by
// __freeres, which memory checkers call at process exit. The runtime linked
// into this library is its own and nothing else uses its pool, so the
// library frees it when it is unloaded: a host that loads and unloads it
// again and again keeps nothing of it. Defined first in this file, so it is
// destroyed after everything else here.
struct PrivateRuntimePool {
  ~PrivateRuntimePool() { __gnu_cxx::__freeres(); }
} privateRuntimePool;
#endif

using ostra::FeatureManagerImpl;

ostra::ProcessManager cInterfaceManager;

// Closed handles, kept for a while before their memory is freed: a call on
// a handle closed not long before then meets its "closed" mark rather than
// freed memory, and gets the result for a missing handle instead of a stale
// answer or a crash. A closed handle leaves the ring, and is freed, when
// kSize more handles have been closed after it; the ring frees what it
// holds when the library is unloaded, so a host that loads and unloads the
// library leaves nothing behind. Closing takes one slot by an atomic
// exchange, so handles closed on different threads at once never meet.
class ClosedHandles {
 public:
  static constexpr std::size_t kSize = 64;

  ~ClosedHandles() {
    for (std::atomic<ostra_manager*>& slot : slots_) delete slot.exchange(nullptr);
  }

  void Keep(ostra_manager* handle) noexcept {
    const std::size_t at = next_.fetch_add(1, std::memory_order_relaxed) % kSize;
    delete slots_[at].exchange(handle, std::memory_order_acq_rel);
  }

 private:
  std::atomic<ostra_manager*> slots_[kSize] = {};
  std::atomic<std::size_t> next_{0};
};

ClosedHandles closedHandles;

// The handle's manager, or null for a NULL or closed handle.
const FeatureManagerImpl* LiveManager(const ostra_manager* handle) noexcept {
  return handle != nullptr && handle->live() ? &*handle->features : nullptr;
}

FeatureManagerImpl* LiveManager(ostra_manager* handle) noexcept {
  return handle != nullptr && handle->live() ? &*handle->features : nullptr;
}

// A context string as the C++ interface would have it: NULL reads as empty.
std::string ContextString(const char* text) { return text != nullptr ? text : std::string(); }

// A document that is not there (a NULL pointer) is rejected as a
// configuration the reader cannot read.
boost::property_tree::xml_parser_error MissingDocument() {
  return boost::property_tree::xml_parser_error("no configuration given", std::string(), 0);
}

// A size no object can have: the stream over it would compute its end by
// pointer arithmetic that overflows.
boost::property_tree::xml_parser_error ImpossibleSize() {
  return boost::property_tree::xml_parser_error("size above PTRDIFF_MAX", std::string(), 0);
}

boost::property_tree::xml_parser_error MissingHandlePointer() {
  return boost::property_tree::xml_parser_error("no pointer for the handle given", std::string(),
                                                0);
}

// Copies `text` into the error's message, cut to fit. A cut falls before
// the UTF-8 sequence it would split, so that a host that decodes the
// message as UTF-8 (Python's bytes.decode(), say) never meets half a
// character at its end.
template <std::size_t kSize>
void CopyText(char (&message)[kSize], const char* text) noexcept {
  std::size_t length = std::strlen(text);
  if (length >= kSize) {
    length = kSize - 1;
    while (length > 0 && (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80) --length;
  }
  std::memcpy(message, text, length);
  message[length] = '\0';
}

void SetMessage(ostra_error& error, const char* text) noexcept { CopyText(error.message, text); }

constexpr char kManagerExistsMessage[] =
    "a process-wide manager exists already: nothing was read (call ostra_deinit first to "
    "replace it)";

// Fills `*error` (when given) for a success.
void ReportSuccess(ostra_error* error) noexcept {
  if (error == nullptr) return;
  error->code = OSTRA_OK;
  error->line = 0;
  error->message[0] = '\0';
}

// Copies the reader's own message into the error. message() hands out a
// copy, and a message longer than a string holds in place needs memory;
// should that fail, the message is the part of what(), "<file>[(<line>)]:
// <message>", after its last ": " (none of the reader's messages holds one).
// what() is not the first choice: the reader formats it through a string
// stream, which cuts the text short, silently, when memory runs out.
void SetReaderMessage(ostra_error& error,
                      const boost::property_tree::xml_parser_error& rejection) noexcept {
  try {
    SetMessage(error, rejection.message().c_str());
  } catch (...) {
    const char* const text = rejection.what();
    const char* message = text;
    for (const char* at = std::strstr(text, ": "); at != nullptr; at = std::strstr(at + 1, ": "))
      message = at + 2;
    SetMessage(error, message);
  }
}

// Fills `*error` (when given) for the exception being handled, which gave
// `code`; to be called inside a catch block.
void ReportCurrentFailure(ostra_error* error, int code) noexcept {
  if (error == nullptr) return;
  error->code = code;
  error->line = 0;
  try {
    throw;
  } catch (const boost::property_tree::xml_parser_error& rejection) {
    error->line = rejection.line();
    SetReaderMessage(*error, rejection);
  } catch (const std::bad_alloc&) {
    SetMessage(*error, "out of memory");
  } catch (const std::length_error&) {
    // A document whose size no string can hold (above max_size(), yet not
    // above PTRDIFF_MAX): the standard library's own text names only its
    // internal function.
    SetMessage(*error, "configuration too large to hold in memory");
  } catch (const std::exception& failure) {
    SetMessage(*error, failure.what());
  } catch (...) {
    SetMessage(*error, "unknown failure");
  }
}

// A manager (a FeatureManagerImpl, or a handle holding one) built from the
// file at `path` with the path form's rules: an empty path is no
// configuration, a file that cannot be opened is rejected, and an empty file
// is a configuration without features. Throws as the constructors do.
template <class Manager>
Manager* BuildFromFile(const char* path, const char* platform, const char* language,
                       const char* licensing, int options) {
  if (path == nullptr) throw MissingDocument();
#ifdef _WIN32
  if (*path != '\0') {
    boost::property_tree::ptree tree;
    ostra::ReadConfigurationText(ostra::ReadConfigurationFileByUtf8Name(path), tree, path);
    return new Manager(tree, ContextString(platform), ContextString(language),
                       ContextString(licensing), options);
  }
#endif
  return new Manager(std::string(path), ContextString(platform), ContextString(language),
                     ContextString(licensing), options);
}

// As BuildFromFile, from the `size` bytes at `data`; `size` 0 is no
// configuration.
template <class Manager>
Manager* BuildFromMemory(const char* data, size_t size, const char* platform, const char* language,
                         const char* licensing, int options) {
  if (data == nullptr && size != 0) throw MissingDocument();
  if (size > static_cast<size_t>(PTRDIFF_MAX)) throw ImpossibleSize();
  ostra::TextBuffer buffer(data, size);
  std::istream stream(&buffer);
  return new Manager(stream, ContextString(platform), ContextString(language),
                     ContextString(licensing), options);
}

// Publishes the process-wide manager that `build` makes, unless one exists,
// and reports the outcome in `*error`.
template <class Build>
int InitProcessManager(Build&& build, ostra_error* error) noexcept {
  ReportSuccess(error);
  if (cInterfaceManager.Exists()) {
    // The result stays OSTRA_OK, as for InitFeatureManager; the message
    // tells a host that its document, context and options were not read.
    if (error != nullptr) SetMessage(*error, kManagerExistsMessage);
    return OSTRA_OK;
  }
  return cInterfaceManager.Init(build, [error](int code) { ReportCurrentFailure(error, code); });
}

// Stores the handle that `build` makes in `*out`, and reports the outcome.
template <class Build>
int OpenHandle(Build&& build, ostra_manager** out, ostra_error* error) noexcept {
  ReportSuccess(error);
  try {
    if (out == nullptr) throw MissingHandlePointer();
    *out = nullptr;
    *out = build();
    return OSTRA_OK;
  } catch (...) {
    const int code = ostra::CurrentFailureCode();
    ReportCurrentFailure(error, code);
    return code;
  }
}

// The query takes the caller's bytes where they are: copying them into a
// string would cost an allocation for every path too long to be held in
// place, more than the query itself.
int IsEnabled(const FeatureManagerImpl& features, const char* path) noexcept {
  if (path == nullptr) return 0;
  try {
    return features.IsPathEnabled(path) ? 1 : 0;
  } catch (...) {
    return 0;
  }
}

int SetEnabled(FeatureManagerImpl& features, const char* path, int enabled) noexcept {
  if (path == nullptr) return OSTRA_ERR_PARAM;
  try {
    features.SetFeatureEnabled(path, enabled != 0);
    return OSTRA_OK;
  } catch (...) {
    return OSTRA_ERR_CANT;
  }
}

int VisitProperties(const FeatureManagerImpl& features, const char* path,
                    ostra_property_visitor visit, void* context, size_t* count) noexcept {
  // The visitor sees a copy, so it may call back into the library, even
  // change the feature's state, without disturbing this walk.
  ostra::FeaturePropertyList properties;
  try {
    features.GetFeatureProperties(path, properties);
  } catch (...) {
    return OSTRA_ERR_CANT;
  }
  for (const ostra::FeatureProperty& property : properties) {
    visit(context, property.first.c_str(), property.second.c_str());
    if (count != nullptr) ++*count;
  }
  return OSTRA_OK;
}

// The stored copy of `key` in `paths` (a set, or a map's keys), whose bytes
// live as long as the entry; null when it holds none.
template <class Paths>
const std::string* StoredPath(const Paths& paths, const std::string& key) {
  const auto found = paths.find(key);
  if (found == paths.end()) return nullptr;
  if constexpr (std::is_same_v<typename Paths::value_type, std::string>) {
    return &*found;
  } else {
    return &found->first;
  }
}

// The explanation's reason for the layer of the query rules that decided.
int ReasonOf(ostra::DecisionLayer layer) {
  switch (layer) {
    case ostra::DecisionLayer::kNoConfiguration:
      return OSTRA_REASON_NO_CONFIGURATION;
    case ostra::DecisionLayer::kAlwaysOn:
      return OSTRA_REASON_ALWAYS_ON;
    case ostra::DecisionLayer::kSuppressed:
    case ostra::DecisionLayer::kAncestorSuppressed:
      return OSTRA_REASON_SUPPRESSED;
    case ostra::DecisionLayer::kAncestorDisabled:
      return OSTRA_REASON_ANCESTOR_DISABLED;
    case ostra::DecisionLayer::kOwnState:
      return OSTRA_REASON_OWN_STATE;
    case ostra::DecisionLayer::kNoState:
      break;
  }
  return OSTRA_REASON_NOT_STORED;
}

// The manager's own copy of the path that decided, or null for the layers
// that decide without an entry.
const std::string* DecidingEntry(const FeatureManagerImpl& features,
                                 const ostra::FeatureDecision& decision) {
  switch (decision.layer) {
    case ostra::DecisionLayer::kAlwaysOn:
      return StoredPath(features.always_on_features(), decision.decidingPath);
    case ostra::DecisionLayer::kSuppressed:
    case ostra::DecisionLayer::kAncestorSuppressed:
      return StoredPath(features.suppressible_features(), decision.decidingPath);
    case ostra::DecisionLayer::kAncestorDisabled:
    case ostra::DecisionLayer::kOwnState:
      return StoredPath(features.feature_states(), decision.decidingPath);
    case ostra::DecisionLayer::kNoConfiguration:
    case ostra::DecisionLayer::kNoState:
      break;
  }
  return nullptr;
}

void ClearExplanation(ostra_explanation& out) noexcept {
  out.enabled = 0;
  out.reason = 0;
  out.decided_by = nullptr;
  out.decided_by_size = 0;
}

// Explains the query of `path` with the rules' own code, which reports the
// layer that decided while it answers.
int Explain(const FeatureManagerImpl& features, const char* path, ostra_explanation& out) noexcept {
  try {
    const ostra::FeatureDecision decision = features.ExplainFeature(path);
    const std::string* const entry = DecidingEntry(features, decision);
    out.enabled = decision.enabled ? 1 : 0;
    out.reason = ReasonOf(decision.layer);
    out.decided_by = entry != nullptr ? entry->c_str() : path;
    out.decided_by_size = entry != nullptr ? entry->size() : std::strlen(path);
    return OSTRA_OK;
  } catch (...) {
    return OSTRA_ERR_CANT;
  }
}

// What a load failure reports in the fixed-width form, from the exception
// being handled (inside a catch block), over the 1.1 form's own wording.
void ReportLoadFailure(ostra_load_error& error, int code) noexcept {
  ostra_error legacy;
  ReportCurrentFailure(&legacy, code);
  error.code = code;
  error.line = legacy.line;
  try {
    throw;
  } catch (const ostra::DocumentRejection& rejection) {
    error.line = rejection.position().line;
    error.column = rejection.position().column;
    error.offset = rejection.offset();
  } catch (const ostra::ConfigurationFileError& failure) {
    error.system_code = failure.systemCode();
    try {
      CopyText(error.message, failure.Describe().c_str());
      return;
    } catch (...) {
      // Short of memory for the account: the plain words below.
    }
  } catch (...) {
  }
  CopyText(error.message, legacy.message);
}

// The fields of an ostra_load_error or ostra_decision that a caller's
// `struct_size` holds: the library writes no byte past it.
template <class Struct>
bool HoldsCode(const Struct& out, std::size_t fieldEnd) noexcept {
  return out.struct_size >= fieldEnd;
}

// Copies the fixed-width error `full` into the caller's, as far as its size
// reaches.
void CopyLoadError(const ostra_load_error& full, ostra_load_error* error) noexcept {
  if (error == nullptr) return;
  const std::size_t size = std::min<std::size_t>(error->struct_size, sizeof full);
  std::memcpy(reinterpret_cast<char*>(error) + sizeof full.struct_size,
              reinterpret_cast<const char*>(&full) + sizeof full.struct_size,
              size - sizeof full.struct_size);
}

constexpr std::uint32_t kKnownOpenFlags = OSTRA_OPEN_STRICT;

// The document's bytes, for the strict check, read as the path forms read
// them.
std::string FileText(const char* path) {
#ifdef _WIN32
  return ostra::ReadConfigurationFileByUtf8Name(path);
#else
  return ostra::ReadConfigurationFile(path);
#endif
}

// A handle built from `text`, refused when it breaks a strict rule. Built
// from the tree, as the path forms build, so an empty file is a
// configuration without features here too.
ostra_manager* BuildStrictly(std::string text, const std::string& fileName, const char* platform,
                             const char* language, const char* licensing, int options) {
  ostra::RejectStrictFaults(text, fileName);
  boost::property_tree::ptree tree;
  ostra::ReadConfigurationText(std::move(text), tree, fileName);
  return new ostra_manager(tree, ContextString(platform), ContextString(language),
                           ContextString(licensing), options);
}

// OpenHandle with the fixed-width error and the open flags.
template <class Build>
int OpenHandleEx(Build&& build, std::uint32_t flags, ostra_manager** out,
                 ostra_load_error* error) noexcept {
  if (error != nullptr && !HoldsCode(*error, offsetof(ostra_load_error, code) + sizeof(int32_t))) {
    if (out != nullptr) *out = nullptr;
    return OSTRA_ERR_PARAM;
  }
  ostra_load_error full;
  std::memset(&full, 0, sizeof full);
  full.struct_size = sizeof full;
  int code = OSTRA_OK;
  try {
    if (out == nullptr) throw MissingHandlePointer();
    *out = nullptr;
    if ((flags & ~kKnownOpenFlags) != 0) {
      throw boost::property_tree::xml_parser_error("unknown open flag", std::string(), 0);
    }
    *out = build((flags & OSTRA_OPEN_STRICT) != 0);
  } catch (...) {
    code = ostra::CurrentFailureCode();
    ReportLoadFailure(full, code);
  }
  CopyLoadError(full, error);
  return code;
}

// A path given with its length as the string the manager's functions take;
// NULL with a size of 0 is the empty path.
std::string PathOf(const char* path, size_t size) {
  return size != 0 ? std::string(path, size) : std::string();
}

int32_t VisitFeatures(const FeatureManagerImpl& features, ostra_feature_visitor visit,
                      void* context, size_t* count) noexcept {
  // The visitor sees copies, so it may change this manager meanwhile.
  std::vector<std::pair<std::string, bool>> paths;
  try {
    paths.reserve(features.feature_states().size());
    for (const auto& entry : features.feature_states()) {
      paths.emplace_back(entry.first, features.IsPathEnabled(entry.first));
    }
  } catch (...) {
    return OSTRA_ERR_CANT;
  }
  for (const auto& path : paths) {
    if (count != nullptr) ++*count;
    if (visit(context, path.first.c_str(), path.first.size(), path.second ? 1 : 0) != 0) break;
  }
  return OSTRA_OK;
}

int GetProperty(const FeatureManagerImpl& features, const std::string& path,
                const std::string& name, char* value, size_t capacity, size_t* valueSize) {
  const ostra::FeaturePropertyList* const properties = features.PropertiesIfEnabled(path);
  if (properties == nullptr) return OSTRA_NOT_FOUND;
  for (const ostra::FeatureProperty& property : *properties) {
    if (property.first != name) continue;
    if (valueSize != nullptr) *valueSize = property.second.size();
    if (capacity != 0) {
      const std::size_t copied = std::min(property.second.size(), capacity - 1);
      std::memcpy(value, property.second.data(), copied);
      value[copied] = '\0';
    }
    return OSTRA_OK;
  }
  return OSTRA_NOT_FOUND;
}

}  // namespace

extern "C" {

int ostra_init_from_file(const char* path_utf8, const char* platform, const char* language,
                         const char* licensing, int options) noexcept {
  return ostra_init_from_file_ex(path_utf8, platform, language, licensing, options, nullptr);
}

int ostra_init_from_memory(const char* data, size_t size, const char* platform,
                           const char* language, const char* licensing, int options) noexcept {
  return ostra_init_from_memory_ex(data, size, platform, language, licensing, options, nullptr);
}

int ostra_init_from_file_ex(const char* path_utf8, const char* platform, const char* language,
                            const char* licensing, int options, ostra_error* error) noexcept {
  return InitProcessManager(
      [&] {
        return BuildFromFile<FeatureManagerImpl>(path_utf8, platform, language, licensing, options);
      },
      error);
}

int ostra_init_from_memory_ex(const char* data, size_t size, const char* platform,
                              const char* language, const char* licensing, int options,
                              ostra_error* error) noexcept {
  return InitProcessManager(
      [&] {
        return BuildFromMemory<FeatureManagerImpl>(data, size, platform, language, licensing,
                                                   options);
      },
      error);
}

void ostra_deinit(void) noexcept { cInterfaceManager.Deinit(); }

int ostra_is_feature_enabled(const char* path) noexcept {
  try {
    return IsEnabled(cInterfaceManager.Get(), path);
  } catch (...) {
    return 0;
  }
}

int ostra_set_feature_enabled(const char* path, int enabled) noexcept {
  if (path == nullptr) return OSTRA_ERR_PARAM;
  try {
    return SetEnabled(cInterfaceManager.Get(), path, enabled);
  } catch (...) {
    return OSTRA_ERR_CANT;
  }
}

int ostra_get_feature_properties(const char* path, ostra_property_visitor visit, void* context,
                                 size_t* count) noexcept {
  if (count != nullptr) *count = 0;
  if (path == nullptr || visit == nullptr) return OSTRA_ERR_PARAM;
  try {
    return VisitProperties(cInterfaceManager.Get(), path, visit, context, count);
  } catch (...) {
    return OSTRA_ERR_CANT;
  }
}

int ostra_explain_feature(const char* path, ostra_explanation* out) noexcept {
  if (out == nullptr) return OSTRA_ERR_PARAM;
  ClearExplanation(*out);
  if (path == nullptr) return OSTRA_ERR_PARAM;
  try {
    return Explain(cInterfaceManager.Get(), path, *out);
  } catch (...) {
    return OSTRA_ERR_CANT;
  }
}

int ostra_manager_open_file(const char* path_utf8, const char* platform, const char* language,
                            const char* licensing, int options, ostra_manager** out,
                            ostra_error* error) noexcept {
  return OpenHandle(
      [&] {
        return BuildFromFile<ostra_manager>(path_utf8, platform, language, licensing, options);
      },
      out, error);
}

int ostra_manager_open_memory(const char* data, size_t size, const char* platform,
                              const char* language, const char* licensing, int options,
                              ostra_manager** out, ostra_error* error) noexcept {
  return OpenHandle(
      [&] {
        return BuildFromMemory<ostra_manager>(data, size, platform, language, licensing, options);
      },
      out, error);
}

void ostra_manager_close(ostra_manager* manager) noexcept {
  if (manager == nullptr || !manager->live()) return;
  manager->mark = ostra_manager::kClosed;
  manager->features.reset();
  closedHandles.Keep(manager);
}

int ostra_manager_is_feature_enabled(const ostra_manager* manager, const char* path) noexcept {
  const FeatureManagerImpl* const features = LiveManager(manager);
  return features != nullptr ? IsEnabled(*features, path) : 0;
}

int ostra_manager_set_feature_enabled(ostra_manager* manager, const char* path,
                                      int enabled) noexcept {
  FeatureManagerImpl* const features = LiveManager(manager);
  return features != nullptr ? SetEnabled(*features, path, enabled) : OSTRA_ERR_PARAM;
}

int ostra_manager_get_feature_properties(const ostra_manager* manager, const char* path,
                                         ostra_property_visitor visit, void* context,
                                         size_t* count) noexcept {
  if (count != nullptr) *count = 0;
  const FeatureManagerImpl* const features = LiveManager(manager);
  if (features == nullptr || path == nullptr || visit == nullptr) return OSTRA_ERR_PARAM;
  return VisitProperties(*features, path, visit, context, count);
}

int ostra_manager_explain_feature(const ostra_manager* manager, const char* path,
                                  ostra_explanation* out) noexcept {
  if (out == nullptr) return OSTRA_ERR_PARAM;
  ClearExplanation(*out);
  const FeatureManagerImpl* const features = LiveManager(manager);
  if (features == nullptr || path == nullptr) return OSTRA_ERR_PARAM;
  return Explain(*features, path, *out);
}

const char* ostra_result_text(int code) noexcept {
  switch (code) {
    case OSTRA_OK:
      return "success";
    case OSTRA_ERR_PARAM:
      return "the configuration was rejected or an argument is missing ('PARM')";
    case OSTRA_ERR_CANT:
      return "the operation failed, for example for lack of memory ('CANT')";
    case OSTRA_NOT_FOUND:
      return "not found ('NONE')";
    default:
      return "unknown result code";
  }
}

const char* ostra_reason_name(int reason) noexcept {
  switch (reason) {
    case OSTRA_REASON_NO_CONFIGURATION:
      return "OSTRA_REASON_NO_CONFIGURATION";
    case OSTRA_REASON_ALWAYS_ON:
      return "OSTRA_REASON_ALWAYS_ON";
    case OSTRA_REASON_SUPPRESSED:
      return "OSTRA_REASON_SUPPRESSED";
    case OSTRA_REASON_ANCESTOR_DISABLED:
      return "OSTRA_REASON_ANCESTOR_DISABLED";
    case OSTRA_REASON_OWN_STATE:
      return "OSTRA_REASON_OWN_STATE";
    case OSTRA_REASON_NOT_STORED:
      return "OSTRA_REASON_NOT_STORED";
    default:
      return "unknown";
  }
}

int ostra_manager_exists(void) noexcept { return cInterfaceManager.Exists() ? 1 : 0; }

int ostra_manager_open_file_ex(const char* path_utf8, const char* platform, const char* language,
                               const char* licensing, int32_t options, uint32_t flags,
                               ostra_manager** out, ostra_load_error* error) noexcept {
  return OpenHandleEx(
      [&](bool strict) {
        if (strict && path_utf8 != nullptr && *path_utf8 != '\0') {
          return BuildStrictly(FileText(path_utf8), path_utf8, platform, language, licensing,
                               options);
        }
        return BuildFromFile<ostra_manager>(path_utf8, platform, language, licensing, options);
      },
      flags, out, error);
}

int ostra_manager_open_memory_ex(const char* data, size_t size, const char* platform,
                                 const char* language, const char* licensing, int32_t options,
                                 uint32_t flags, ostra_manager** out,
                                 ostra_load_error* error) noexcept {
  return OpenHandleEx(
      [&](bool strict) {
        if (strict && data != nullptr && size != 0 && size <= static_cast<size_t>(PTRDIFF_MAX)) {
          return BuildStrictly(std::string(data, size), std::string(), platform, language,
                               licensing, options);
        }
        return BuildFromMemory<ostra_manager>(data, size, platform, language, licensing, options);
      },
      flags, out, error);
}

int ostra_manager_is_feature_enabled_n(const ostra_manager* manager, const char* path,
                                       size_t path_size) noexcept {
  const FeatureManagerImpl* const features = LiveManager(manager);
  if (features == nullptr || (path == nullptr && path_size != 0)) return 0;
  try {
    return features->IsPathEnabled(std::string_view(path_size != 0 ? path : "", path_size)) ? 1 : 0;
  } catch (...) {
    return 0;
  }
}

int ostra_manager_set_feature_enabled_n(ostra_manager* manager, const char* path, size_t path_size,
                                        int32_t enabled) noexcept {
  FeatureManagerImpl* const features = LiveManager(manager);
  if (features == nullptr || (path == nullptr && path_size != 0)) return OSTRA_ERR_PARAM;
  try {
    features->SetFeatureEnabled(PathOf(path, path_size), enabled != 0);
    return OSTRA_OK;
  } catch (...) {
    return OSTRA_ERR_CANT;
  }
}

int ostra_manager_get_feature_properties_n(const ostra_manager* manager, const char* path,
                                           size_t path_size, ostra_property_visitor visit,
                                           void* context, size_t* count) noexcept {
  if (count != nullptr) *count = 0;
  const FeatureManagerImpl* const features = LiveManager(manager);
  if (features == nullptr || (path == nullptr && path_size != 0) || visit == nullptr) {
    return OSTRA_ERR_PARAM;
  }
  ostra::FeaturePropertyList properties;
  try {
    features->GetFeatureProperties(PathOf(path, path_size), properties);
  } catch (...) {
    return OSTRA_ERR_CANT;
  }
  for (const ostra::FeatureProperty& property : properties) {
    visit(context, property.first.c_str(), property.second.c_str());
    if (count != nullptr) ++*count;
  }
  return OSTRA_OK;
}

int ostra_manager_explain_feature_n(const ostra_manager* manager, const char* path,
                                    size_t path_size, ostra_decision* out) noexcept {
  if (out == nullptr || !HoldsCode(*out, sizeof(ostra_decision))) return OSTRA_ERR_PARAM;
  out->enabled = 0;
  out->reason = 0;
  out->reserved = 0;
  out->decided_by_size = 0;
  const FeatureManagerImpl* const features = LiveManager(manager);
  if (features == nullptr || (path == nullptr && path_size != 0)) return OSTRA_ERR_PARAM;
  try {
    const ostra::FeatureDecision decision = features->ExplainFeature(PathOf(path, path_size));
    out->enabled = decision.enabled ? 1 : 0;
    out->reason = ReasonOf(decision.layer);
    out->decided_by_size = decision.decidingPath.size();
    return OSTRA_OK;
  } catch (...) {
    return OSTRA_ERR_CANT;
  }
}

int ostra_manager_visit_features(const ostra_manager* manager, ostra_feature_visitor visit,
                                 void* context, size_t* count) noexcept {
  if (count != nullptr) *count = 0;
  const FeatureManagerImpl* const features = LiveManager(manager);
  if (features == nullptr || visit == nullptr) return OSTRA_ERR_PARAM;
  return VisitFeatures(*features, visit, context, count);
}

int ostra_manager_get_feature_property(const ostra_manager* manager, const char* path,
                                       size_t path_size, const char* name, size_t name_size,
                                       char* value, size_t value_capacity,
                                       size_t* value_size) noexcept {
  if (value_size != nullptr) *value_size = 0;
  if (value != nullptr && value_capacity != 0) value[0] = '\0';
  const FeatureManagerImpl* const features = LiveManager(manager);
  if (features == nullptr || (path == nullptr && path_size != 0) ||
      (name == nullptr && name_size != 0) || (value == nullptr && value_capacity != 0)) {
    return OSTRA_ERR_PARAM;
  }
  try {
    return GetProperty(*features, PathOf(path, path_size), PathOf(name, name_size), value,
                       value_capacity, value_size);
  } catch (...) {
    return OSTRA_ERR_CANT;
  }
}

const char* ostra_version(void) noexcept { return OSTRA_FEATURE_MANAGER_VERSION_STRING; }

unsigned long ostra_version_number(void) noexcept { return OSTRA_FEATURE_MANAGER_VERSION_NUMBER; }

const char* ostra_build_id(void) noexcept {
  // Composed once, on the first call; the initialisation of a local static
  // is thread-safe, and the buffer lives to the end of the process.
  static const struct BuildId {
    BuildId() noexcept {
      std::snprintf(text, sizeof text, "%s+%s", OSTRA_FEATURE_MANAGER_VERSION_STRING,
                    ostra::kBuiltInListsIdentity);
    }
    char text[160];
  } id;
  return id.text;
}

}  // extern "C"
