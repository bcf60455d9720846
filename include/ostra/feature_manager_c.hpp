// A header-only C++ wrapper over the C interface (ostra/feature_manager_c.h).
//
// It gives a C++ host of any compiler and standard library the comfort of
// standard strings and vectors while only plain C types cross into the
// library: unlike ostra/feature_manager.h, the host need not be built with
// the library's compiler. Needs C++11; link the C library
// (ostra::feature_manager_c).
//
//   try {
//     ostra::c_api::FeatureManager features =
//         ostra::c_api::FeatureManager::FromFile("features.xml", "win64", "en_US", "pro");
//     if (features.IsFeatureEnabled("Tools/Ruler")) {
//       for (const auto& property : features.GetFeatureProperties("Tools/Ruler"))
//         std::cout << property.first << " = " << property.second << "\n";
//     }
//   } catch (const ostra::c_api::InitError& error) {
//     // error.code() is OSTRA_ERR_PARAM or OSTRA_ERR_CANT
//   }
//
// The FeatureManager object whose init built the C library's process-wide
// manager owns it and calls ostra_deinit when it goes. An object made while
// a manager existed already read nothing (adopted() tells) and answers with
// that manager, which it never destroys. Keep one at a time, and call no
// ostra_ function on the process-wide manager beside it. Needs the library
// of version 1.2 or later. Manager objects, each behind a handle of its
// own, may live beside it in any number. Threading is as for the C
// functions.
//
// Every failure can also be had without an exception, for hosts built
// without them (-fno-exceptions, /EHs-c-): the factories take an
// ostra_error& to fill, and the Try... functions return the C result. A
// build without exceptions offers only those forms; the wrapper finds out
// from the compiler, and a host may decide by defining
// OSTRA_C_API_EXCEPTIONS to 0 or 1. Without exceptions, memory running out
// inside the host's own strings and vectors ends the process, as it does
// for any code built so.

#ifndef OSTRA_FEATURE_MANAGER_C_HPP_
#define OSTRA_FEATURE_MANAGER_C_HPP_

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "ostra/feature_manager_c.h"

#ifndef OSTRA_C_API_EXCEPTIONS
#if defined(__cpp_exceptions) || defined(__EXCEPTIONS) || defined(_CPPUNWIND)
#define OSTRA_C_API_EXCEPTIONS 1
#else
#define OSTRA_C_API_EXCEPTIONS 0
#endif
#endif

#if OSTRA_C_API_EXCEPTIONS
#include <new>
#include <stdexcept>
#endif

namespace ostra {
namespace c_api {

// The properties of one feature, (name, value) in document order.
typedef std::vector<std::pair<std::string, std::string> > PropertyList;

// Why a path reads as it does, as Manager::ExplainFeature reports it: the
// answer, one of the OSTRA_REASON_ values, and a copy of the path that
// decided (a list entry, an ancestor, or the path asked about), so it stays
// valid however the manager changes afterwards.
struct Explanation {
  bool enabled;
  int reason;
  std::string decidedBy;
};

#if OSTRA_C_API_EXCEPTIONS
// Thrown when the manager cannot be built: code() is the C function's
// result, line() and message() what its ostra_error reported (the reader's
// own message and line for a rejected document). what() holds all three.
class InitError : public std::runtime_error {
 public:
  explicit InitError(const ostra_error& error)
      : std::runtime_error(Describe(error)),
        code_(error.code),
        line_(error.line),
        message_(error.message) {}
  // An error with a code alone, as versions before 1.1 threw.
  explicit InitError(int code) : InitError(CodeOnly(code)) {}
  int code() const { return code_; }
  unsigned long line() const { return line_; }
  const std::string& message() const { return message_; }

 private:
  static ostra_error CodeOnly(int code) {
    ostra_error error;
    error.code = code;
    error.line = 0;
    error.message[0] = '\0';
    return error;
  }

  static std::string Describe(const ostra_error& error) {
    std::string text = error.code == OSTRA_ERR_PARAM
                           ? "ostra: the feature configuration was rejected ('PARM')"
                           : "ostra: the feature manager could not be built ('CANT')";
    if (error.line != 0) text += ": line " + std::to_string(error.line);
    if (error.message[0] != '\0') text += std::string(": ") + error.message;
    return text;
  }

  int code_;
  unsigned long line_;
  std::string message_;
};
#endif  // OSTRA_C_API_EXCEPTIONS

namespace detail {

// Gathers the visited properties into `properties`. No exception may
// unwind through the C library's frames, so a failure to store one is
// noted and reported once the call has returned.
struct Collector {
  explicit Collector(PropertyList& into) : properties(into) {}
  PropertyList& properties;
  bool failed = false;

  static void Visit(void* context, const char* name, const char* value) {
    Collector& self = *static_cast<Collector*>(context);
    if (self.failed) return;
#if OSTRA_C_API_EXCEPTIONS
    try {
      self.properties.emplace_back(name, value);
    } catch (...) {
      self.failed = true;
    }
#else
    self.properties.emplace_back(name, value);
#endif
  }

  // The result of the call that visited, or OSTRA_ERR_CANT when storing a
  // property failed.
  int Result(int called) const { return called == OSTRA_OK && failed ? OSTRA_ERR_CANT : called; }
};

#if OSTRA_C_API_EXCEPTIONS
// OSTRA_ERR_PARAM can only mean a moved-from or failed Manager here, since
// the wrapper passes no NULL string or visitor.
inline void ThrowFor(int result) {
  if (result == OSTRA_ERR_PARAM) throw std::invalid_argument("ostra: a moved-from Manager");
  if (result != OSTRA_OK) throw std::bad_alloc();
}
#endif

}  // namespace detail

class FeatureManager {
 public:
  // Builds the manager from the file at `pathUtf8` (UTF-8 on every
  // platform; empty: no configuration, every feature enabled), and fills
  // `error` (error.code is the C function's result). An object whose init
  // failed owns nothing, and its queries answer as the C functions do
  // without a manager. When a manager exists already, adopts it without
  // reading the file, and leaves it to its owner.
  static FeatureManager FromFile(const std::string& pathUtf8, const std::string& platform,
                                 const std::string& language, const std::string& licensing,
                                 int options, ostra_error& error) {
    const bool existed = ostra_manager_exists() != 0;
    ostra_init_from_file_ex(pathUtf8.c_str(), platform.c_str(), language.c_str(), licensing.c_str(),
                            options, &error);
    return FeatureManager(error.code == OSTRA_OK && !existed, existed);
  }

  // As FromFile, from a document held in memory (it may hold NUL bytes);
  // an empty document means no configuration.
  static FeatureManager FromMemory(const std::string& document, const std::string& platform,
                                   const std::string& language, const std::string& licensing,
                                   int options, ostra_error& error) {
    const bool existed = ostra_manager_exists() != 0;
    ostra_init_from_memory_ex(document.data(), document.size(), platform.c_str(), language.c_str(),
                              licensing.c_str(), options, &error);
    return FeatureManager(error.code == OSTRA_OK && !existed, existed);
  }

#if OSTRA_C_API_EXCEPTIONS
  // As above, throwing InitError on failure.
  static FeatureManager FromFile(const std::string& pathUtf8, const std::string& platform,
                                 const std::string& language, const std::string& licensing,
                                 int options = 0) {
    ostra_error error;
    FeatureManager features = FromFile(pathUtf8, platform, language, licensing, options, error);
    if (error.code != OSTRA_OK) throw InitError(error);
    return features;
  }

  static FeatureManager FromMemory(const std::string& document, const std::string& platform,
                                   const std::string& language, const std::string& licensing,
                                   int options = 0) {
    ostra_error error;
    FeatureManager features = FromMemory(document, platform, language, licensing, options, error);
    if (error.code != OSTRA_OK) throw InitError(error);
    return features;
  }
#endif

  FeatureManager(FeatureManager&& other) noexcept : owner_(other.owner_), adopted_(other.adopted_) {
    other.owner_ = false;
  }
  FeatureManager(const FeatureManager&) = delete;
  FeatureManager& operator=(const FeatureManager&) = delete;
  FeatureManager& operator=(FeatureManager&&) = delete;

  // Destroys the manager (ostra_deinit) when this object built it.
  ~FeatureManager() {
    if (owner_) ostra_deinit();
  }

  // Whether a manager existed already when this object was made, so that
  // its document, context and options were not read.
  bool adopted() const { return adopted_; }

  // Whether the feature at `path` is enabled. A path holding a NUL byte is
  // read up to it.
  bool IsFeatureEnabled(const std::string& path) const {
    return ostra_is_feature_enabled(path.c_str()) != 0;
  }

  // Records the state of `path`; enabling also enables its ancestors.
  // Returns OSTRA_OK, or OSTRA_ERR_CANT when memory runs out.
  int TrySetFeatureEnabled(const std::string& path, bool enabled) {
    return ostra_set_feature_enabled(path.c_str(), enabled ? 1 : 0);
  }

  // Appends to `properties` those of `path` when it is enabled. Returns
  // OSTRA_OK, or OSTRA_ERR_CANT when memory runs out, on either side of the
  // boundary.
  int TryGetFeatureProperties(const std::string& path, PropertyList& properties) const {
    detail::Collector collector(properties);
    return collector.Result(
        ostra_get_feature_properties(path.c_str(), &detail::Collector::Visit, &collector, nullptr));
  }

#if OSTRA_C_API_EXCEPTIONS
  // As the Try forms, throwing std::bad_alloc when memory runs out.
  void SetFeatureEnabled(const std::string& path, bool enabled) {
    detail::ThrowFor(TrySetFeatureEnabled(path, enabled));
  }

  // The properties of `path` when it is enabled, empty otherwise.
  PropertyList GetFeatureProperties(const std::string& path) const {
    PropertyList properties;
    detail::ThrowFor(TryGetFeatureProperties(path, properties));
    return properties;
  }
#endif

 private:
  FeatureManager(bool owner, bool existed) : owner_(owner), adopted_(existed) {}

  bool owner_;
  bool adopted_;
};

// A manager of its own behind a handle (ostra_manager_open_file or
// ostra_manager_open_memory): any number may live at once, each independent
// of the others and of FeatureManager's process-wide one. Movable, not
// copyable; closes its handle when it goes. Threading is as for one handle.
class Manager {
 public:
  // Builds a manager from the file at `pathUtf8` (UTF-8 on every platform;
  // empty: no configuration), and fills `error` (error.code is the C
  // function's result). A Manager whose open failed holds no handle, and
  // answers as a moved-from one.
  static Manager FromFile(const std::string& pathUtf8, const std::string& platform,
                          const std::string& language, const std::string& licensing, int options,
                          ostra_error& error) {
    ostra_manager* handle = nullptr;
    ostra_manager_open_file(pathUtf8.c_str(), platform.c_str(), language.c_str(), licensing.c_str(),
                            options, &handle, &error);
    return Manager(handle);
  }

  // As FromFile, from a document held in memory; an empty document means no
  // configuration.
  static Manager FromMemory(const std::string& document, const std::string& platform,
                            const std::string& language, const std::string& licensing, int options,
                            ostra_error& error) {
    ostra_manager* handle = nullptr;
    ostra_manager_open_memory(document.data(), document.size(), platform.c_str(), language.c_str(),
                              licensing.c_str(), options, &handle, &error);
    return Manager(handle);
  }

#if OSTRA_C_API_EXCEPTIONS
  // As above, throwing InitError on failure.
  static Manager FromFile(const std::string& pathUtf8, const std::string& platform,
                          const std::string& language, const std::string& licensing,
                          int options = 0) {
    ostra_error error;
    Manager manager = FromFile(pathUtf8, platform, language, licensing, options, error);
    if (error.code != OSTRA_OK) throw InitError(error);
    return manager;
  }

  static Manager FromMemory(const std::string& document, const std::string& platform,
                            const std::string& language, const std::string& licensing,
                            int options = 0) {
    ostra_error error;
    Manager manager = FromMemory(document, platform, language, licensing, options, error);
    if (error.code != OSTRA_OK) throw InitError(error);
    return manager;
  }
#endif

  Manager(Manager&& other) noexcept : handle_(other.handle_) { other.handle_ = nullptr; }
  Manager& operator=(Manager&& other) noexcept {
    if (this != &other) {
      ostra_manager_close(handle_);
      handle_ = other.handle_;
      other.handle_ = nullptr;
    }
    return *this;
  }
  Manager(const Manager&) = delete;
  Manager& operator=(const Manager&) = delete;
  ~Manager() { ostra_manager_close(handle_); }

  // Whether this object holds a handle: false after a failed open or a
  // move.
  bool valid() const { return handle_ != nullptr; }

  // As FeatureManager's functions of the same names, on this manager. A
  // moved-from or failed Manager reads every feature disabled, and its Try
  // functions return OSTRA_ERR_PARAM.
  bool IsFeatureEnabled(const std::string& path) const {
    return ostra_manager_is_feature_enabled(handle_, path.c_str()) != 0;
  }

  int TrySetFeatureEnabled(const std::string& path, bool enabled) {
    return ostra_manager_set_feature_enabled(handle_, path.c_str(), enabled ? 1 : 0);
  }

  int TryGetFeatureProperties(const std::string& path, PropertyList& properties) const {
    detail::Collector collector(properties);
    return collector.Result(ostra_manager_get_feature_properties(
        handle_, path.c_str(), &detail::Collector::Visit, &collector, nullptr));
  }

  // Why `path` reads as it does (see ostra_manager_explain_feature), into
  // `out`. The deciding path is copied, because for two reasons the C
  // function points it at the caller's path, which here is often a
  // temporary string.
  int TryExplainFeature(const std::string& path, Explanation& out) const {
    ostra_explanation explanation;
    const int result = ostra_manager_explain_feature(handle_, path.c_str(), &explanation);
    if (result != OSTRA_OK) return result;
    out.enabled = explanation.enabled != 0;
    out.reason = explanation.reason;
    out.decidedBy.assign(explanation.decided_by, explanation.decided_by_size);
    return OSTRA_OK;
  }

#if OSTRA_C_API_EXCEPTIONS
  // As the Try forms, throwing std::invalid_argument from a moved-from or
  // failed Manager and std::bad_alloc when memory runs out.
  void SetFeatureEnabled(const std::string& path, bool enabled) {
    detail::ThrowFor(TrySetFeatureEnabled(path, enabled));
  }

  PropertyList GetFeatureProperties(const std::string& path) const {
    PropertyList properties;
    detail::ThrowFor(TryGetFeatureProperties(path, properties));
    return properties;
  }

  Explanation ExplainFeature(const std::string& path) const {
    Explanation result;
    detail::ThrowFor(TryExplainFeature(path, result));
    return result;
  }
#endif

  // The C handle, for calls the wrapper does not offer; still owned here.
  ostra_manager* handle() const { return handle_; }

 private:
  explicit Manager(ostra_manager* handle) : handle_(handle) {}

  ostra_manager* handle_;
};

}  // namespace c_api
}  // namespace ostra

#endif  // OSTRA_FEATURE_MANAGER_C_HPP_
