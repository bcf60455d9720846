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

  // A manager built from it, as the host builds its own.
  Manager Open() const {
    return fromFile ? Manager::FromFile(source, platform, language, licensing, options)
                    : Manager::FromMemory(source, platform, language, licensing, options);
  }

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

class FeatureOverride {
 public:
  // Opens a manager from `configuration` and stores `states` on it, in
  // order. Throws InitError when the configuration cannot be read.
  FeatureOverride(const Configuration& configuration, const FeatureStates& states)
      : manager_(configuration.Open()) {
    for (FeatureStates::const_iterator state = states.begin(); state != states.end(); ++state) {
      SetFeatureEnabled(state->first, state->second);
    }
  }
  FeatureOverride(const FeatureOverride&) = delete;
  FeatureOverride& operator=(const FeatureOverride&) = delete;

  // The manager with the test's states, for the code under test.
  const Manager& manager() const { return manager_; }

  bool IsFeatureEnabled(const std::string& path) const { return manager_.IsFeatureEnabled(path); }
  PropertyList GetFeatureProperties(const std::string& path) const {
    return manager_.GetFeatureProperties(path);
  }

  // Stores another state for the test. Enabling a path enables its
  // ancestors too; those that did not read enabled before count as the
  // test's as well.
  void SetFeatureEnabled(const std::string& path, bool enabled) {
    std::vector<std::string> changed(1, path);
    if (enabled) {
      for (std::string::size_type slash = path.find('/'); slash != std::string::npos;
           slash = path.find('/', slash + 1)) {
        const std::string ancestor = path.substr(0, slash);
        if (!ancestor.empty() && !manager_.IsFeatureEnabled(ancestor)) changed.push_back(ancestor);
      }
    }
    manager_.SetFeatureEnabled(path, enabled);
    overridden_.insert(changed.begin(), changed.end());
  }

  // As Manager::ExplainFeature; `overridden` is true when the path that
  // decided holds a state this object stored.
  OverrideExplanation ExplainFeature(const std::string& path) const {
    OverrideExplanation result;
    static_cast<Explanation&>(result) = manager_.ExplainFeature(path);
    result.overridden = (result.reason == OSTRA_REASON_OWN_STATE ||
                         result.reason == OSTRA_REASON_ANCESTOR_DISABLED) &&
                        overridden_.count(result.decidedBy) != 0;
    return result;
  }

 private:
  Manager manager_;
  std::set<std::string> overridden_;
};

}  // namespace testing
}  // namespace c_api
}  // namespace ostra

#endif  // OSTRA_FEATURE_MANAGER_C_TESTING_HPP_
