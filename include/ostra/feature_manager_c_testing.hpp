// Test overrides for hosts of the C interface: a feature switched on or off
// for one test without touching any other (header-only C++11, over the
// wrapper of ostra/feature_manager_c.hpp).
//
//   TEST(Menu, ShowsExport) {
//     const ostra::c_api::testing::FeatureOverride features(
//         ostra::c_api::testing::Configuration::File("features.xml", "win64", "en_US", "home"),
//         {{"Reports/Export", true}});
//     EXPECT_TRUE(BuildMenu(features.manager()).Has("Export"));
//   }
//
// Each FeatureOverride opens a manager of its own from the host's real
// document and context, stores the test's states on it and closes it when
// it goes. Nothing process-wide is read or changed, so tests running at the
// same time on other threads never see each other's states, and nothing
// needs restoring. ExplainFeature tells a state the test stored from one the
// document gave.
//
// An override the library's rules overrule (an always-on or suppressed
// feature, a manager without a document, a later override of a child that
// switches its parent back on) throws OverrideError, or with the
// constructor taking an OverrideStatus leaves status.held false, so that a
// test never runs against another answer than the one it asked for.
//
// It ships beside the wrapper, in a header of its own, so that a host's
// tests can use it while its product code includes only what it ships.

#ifndef OSTRA_FEATURE_MANAGER_C_TESTING_HPP_
#define OSTRA_FEATURE_MANAGER_C_TESTING_HPP_

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "ostra/feature_manager_c.hpp"

namespace ostra {
namespace c_api {
namespace testing {

// The document and context a host's real manager is built from: a file or
// the document's bytes, the three context strings and the option bits.
struct Configuration {
  static Configuration File(const std::string& pathUtf8, const std::string& platform,
                            const std::string& language, const std::string& licensing,
                            int options = 0) {
    return Configuration(true, pathUtf8, platform, language, licensing, options);
  }
  static Configuration Memory(const std::string& document, const std::string& platform,
                              const std::string& language, const std::string& licensing,
                              int options = 0) {
    return Configuration(false, document, platform, language, licensing, options);
  }

  // A manager built from it, as the host builds its own, filling `error`.
  Manager Open(ostra_error& error) const {
    return fromFile ? Manager::FromFile(source, platform, language, licensing, options, error)
                    : Manager::FromMemory(source, platform, language, licensing, options, error);
  }

#if OSTRA_C_API_EXCEPTIONS
  // As above, throwing InitError on failure.
  Manager Open() const {
    return fromFile ? Manager::FromFile(source, platform, language, licensing, options)
                    : Manager::FromMemory(source, platform, language, licensing, options);
  }
#endif

  bool fromFile;
  std::string source;  // the file's UTF-8 name, or the document
  std::string platform;
  std::string language;
  std::string licensing;
  int options;

 private:
  Configuration(bool file, const std::string& text, const std::string& platformValue,
                const std::string& languageValue, const std::string& licensingValue, int optionBits)
      : fromFile(file),
        source(text),
        platform(platformValue),
        language(languageValue),
        licensing(licensingValue),
        options(optionBits) {}
};

// Explanation, and whether the path that decided holds a state a test
// stored.
struct OverrideExplanation : Explanation {
  bool overridden;
};

typedef std::vector<std::pair<std::string, bool> > FeatureStates;

// An override that does not hold: once every state was stored, the
// library answers `answer` for `path` instead of `enabled`, because one of
// its rules overrules stored states (an always-on or suppressed feature, a
// manager without a document, a later override of a child that switched
// its parent back on).
struct OverrideRefusal {
  std::string path;
  bool enabled;
  Explanation answer;

  // The words every language's test override uses for it.
  std::string Message() const {
    std::string reason = ostra_reason_name(answer.reason);
    const std::string prefix = "OSTRA_REASON_";
    if (reason.compare(0, prefix.size(), prefix) == 0) reason.erase(0, prefix.size());
    return "the override of '" + path + "' to " + Word(enabled) + " does not hold: " + reason +
           " of '" + answer.decidedBy + "' answers " + Word(answer.enabled);
  }

 private:
  static const char* Word(bool on) { return on ? "true" : "false"; }
};

// How building a FeatureOverride went, for the form without exceptions.
struct OverrideStatus {
  ostra_error error;        // the open's; error.code is OSTRA_OK when the manager was built
  bool held;                // the manager was built and every override holds
  OverrideRefusal refusal;  // the first override that does not hold, when one does not
};

#if OSTRA_C_API_EXCEPTIONS
// Thrown when an override does not hold. code() is "OVERRIDE", what() the
// refusal's message.
class OverrideError : public std::runtime_error {
 public:
  explicit OverrideError(const OverrideRefusal& refusal)
      : std::runtime_error(refusal.Message()), refusal_(refusal) {}
  const char* code() const { return "OVERRIDE"; }
  const OverrideRefusal& refusal() const { return refusal_; }

 private:
  OverrideRefusal refusal_;
};
#endif

class FeatureOverride {
 public:
  // Opens a manager from `configuration` and stores `states` on it, in
  // order, without throwing: `status` tells whether the open worked and
  // every override holds. A FeatureOverride whose open failed answers as a
  // moved-from Manager.
  FeatureOverride(const Configuration& configuration, const FeatureStates& states,
                  OverrideStatus& status)
      : manager_(configuration.Open(status.error)) {
    status.held = false;
    if (status.error.code != OSTRA_OK) return;
    for (FeatureStates::const_iterator state = states.begin(); state != states.end(); ++state) {
      if (TrySetFeatureEnabled(state->first, state->second) != OSTRA_OK) return;
    }
    status.held = Holds(states, status.refusal);
  }

#if OSTRA_C_API_EXCEPTIONS
  // As above, throwing InitError when the configuration cannot be read and
  // OverrideError when an override does not hold.
  FeatureOverride(const Configuration& configuration, const FeatureStates& states)
      : manager_(configuration.Open()) {
    for (FeatureStates::const_iterator state = states.begin(); state != states.end(); ++state) {
      SetFeatureEnabled(state->first, state->second);
    }
    OverrideRefusal refusal;
    if (!Holds(states, refusal)) throw OverrideError(refusal);
  }
#endif
  FeatureOverride(const FeatureOverride&) = delete;
  FeatureOverride& operator=(const FeatureOverride&) = delete;

  // The manager with the test's states, for the code under test.
  const Manager& manager() const { return manager_; }

  bool IsFeatureEnabled(const std::string& path) const { return manager_.IsFeatureEnabled(path); }

  // Stores another state for the test. Enabling a path enables its
  // ancestors too; those that did not read enabled before count as the
  // test's as well.
  int TrySetFeatureEnabled(const std::string& path, bool enabled) {
    std::vector<std::string> changed(1, path);
    if (enabled) {
      for (std::string::size_type slash = path.find('/'); slash != std::string::npos;
           slash = path.find('/', slash + 1)) {
        const std::string ancestor = path.substr(0, slash);
        if (!ancestor.empty() && !manager_.IsFeatureEnabled(ancestor)) changed.push_back(ancestor);
      }
    }
    const int result = manager_.TrySetFeatureEnabled(path, enabled);
    if (result == OSTRA_OK) overridden_.insert(changed.begin(), changed.end());
    return result;
  }

  // As Manager::TryExplainFeature; `overridden` is true when the path that
  // decided holds a state this object stored.
  int TryExplainFeature(const std::string& path, OverrideExplanation& out) const {
    const int result = manager_.TryExplainFeature(path, out);
    if (result != OSTRA_OK) return result;
    out.overridden =
        (out.reason == OSTRA_REASON_OWN_STATE || out.reason == OSTRA_REASON_ANCESTOR_DISABLED) &&
        overridden_.count(out.decidedBy) != 0;
    return OSTRA_OK;
  }

#if OSTRA_C_API_EXCEPTIONS
  PropertyList GetFeatureProperties(const std::string& path) const {
    return manager_.GetFeatureProperties(path);
  }

  void SetFeatureEnabled(const std::string& path, bool enabled) {
    detail::ThrowFor(TrySetFeatureEnabled(path, enabled));
  }

  OverrideExplanation ExplainFeature(const std::string& path) const {
    OverrideExplanation result;
    detail::ThrowFor(TryExplainFeature(path, result));
    return result;
  }
#endif

 private:
  // Whether each state of `states` (the last one given for a path) is what
  // the library now answers for its path: the library's own answer decides,
  // so no rule of it is repeated here. Fills `refusal` with the first, in
  // the order the paths were last given, that is not.
  bool Holds(const FeatureStates& states, OverrideRefusal& refusal) const {
    std::set<std::string> seen;
    FeatureStates last;
    for (FeatureStates::const_reverse_iterator state = states.rbegin(); state != states.rend();
         ++state) {
      if (seen.insert(state->first).second) last.insert(last.begin(), *state);
    }
    for (FeatureStates::const_iterator state = last.begin(); state != last.end(); ++state) {
      Explanation answer;
      if (manager_.TryExplainFeature(state->first, answer) != OSTRA_OK) return false;
      if (answer.enabled != state->second) {
        refusal.path = state->first;
        refusal.enabled = state->second;
        refusal.answer = answer;
        return false;
      }
    }
    return true;
  }

  Manager manager_;
  std::set<std::string> overridden_;
};

}  // namespace testing
}  // namespace c_api
}  // namespace ostra

#endif  // OSTRA_FEATURE_MANAGER_C_TESTING_HPP_
