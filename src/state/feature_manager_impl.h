// The one concrete feature manager.

#ifndef OSTRA_SRC_STATE_FEATURE_MANAGER_IMPL_H_
#define OSTRA_SRC_STATE_FEATURE_MANAGER_IMPL_H_

#include <cstdint>
#include <istream>
#include <string>
#include <string_view>
#include <vector>

#include <boost/property_tree/ptree_fwd.hpp>

#include "config/condition_list.h"
#include "ostra/feature_manager.h"
#include "state/feature_containers.h"
#include "state/manager_indexes.h"

namespace ostra {

class FeatureStateIndex;
class ListAnswers;
class LoadObserver;
class LoadReports;
class LoadSession;
struct PropertyListSlot;
struct ConditionOutcome;
struct FeatureDecision;
struct HashedPath;

class FeatureManagerImpl final : public IFeatureManager {
 public:
  using StateMap = FeatureStateMap;
  using PropertyMap = FeaturePropertyMap;
  using PathSet = FeaturePathSet;

  // Builds a manager from the document in `config`; a stream that yields no
  // character gives a manager without configuration. Throws
  // xml_parser_error when the stream is already failed, cannot be read (its
  // first peek leaves it bad, or its buffer throws later) or the document is
  // rejected, and std::bad_alloc (or another exception) otherwise.
  FeatureManagerImpl(std::istream& config, const std::string& platform, const std::string& language,
                     const std::string& licensing, std::int32_t options);

  // Builds a manager from the file at `path`; an empty path gives a manager
  // without configuration. Throws as the stream constructor does.
  FeatureManagerImpl(const std::string& path, const std::string& platform,
                     const std::string& language, const std::string& licensing,
                     std::int32_t options);

  // Builds a manager from a configuration tree that ReadConfigurationTree
  // produced, loading exactly as the other two constructors do once they
  // have read their document. `observer`, when given (a LoadObserver,
  // config/load_observer.h), hears every decision of the walk; the caller
  // keeps the tree alive so that the element pointers it hears stay valid
  // after construction.
  FeatureManagerImpl(const boost::property_tree::ptree& configurationTree,
                     const std::string& platform, const std::string& language,
                     const std::string& licensing, std::int32_t options,
                     LoadReports* observer = nullptr);

  // Whether the stream form finds no configuration in `config`: true when
  // the stream yields no character at its first peek. Throws
  // xml_parser_error for a stream that is already failed or cannot be
  // read, as the stream constructor does.
  static bool HoldsNoConfiguration(std::istream& config);

  // A manager without document and context: only always-on paths read
  // enabled.
  FeatureManagerImpl();

  ~FeatureManagerImpl() override;

  FeatureManagerImpl(const FeatureManagerImpl&) = delete;
  FeatureManagerImpl& operator=(const FeatureManagerImpl&) = delete;

  bool IsFeatureEnabled(const std::string& featurePath) const override;
  // IsFeatureEnabled for a path the caller holds in other storage (the C
  // interface's NUL-terminated strings), without copying it into a string.
  bool IsPathEnabled(std::string_view featurePath) const;
  void SetFeatureEnabled(const std::string& featurePath, bool enabled) override;
  void GetFeatureProperties(const std::string& featurePath,
                            FeaturePropertyList& properties) const override;
  // The stored properties of `featurePath` when it reads enabled, null when
  // it reads disabled or has none: what GetFeatureProperties copies.
  const FeaturePropertyList* PropertiesIfEnabled(const std::string& featurePath) const;

  // The answer IsFeatureEnabled gives, with the layer that decided it
  // (state/feature_decision.h).
  FeatureDecision ExplainFeature(const std::string& featurePath) const;

  // The answer IsFeatureEnabled gives for `featurePath` under this
  // manager's lists and options, but with the stored states of `states`
  // in place of the manager's own: `states.Find(key)` points to the state
  // stored under a HashedPath key, or is null, and
  // `states.MayBeDisabled(key)` is false only when no state stored under
  // it is false. For tools that work out the states of many contexts from
  // one load and ask the query rules of each; defined in
  // state/decide_feature.h.
  template <class States>
  bool IsEnabledWithStates(std::string_view featurePath, const States& states) const;
  // ExplainFeature with the stored states of `states`, as for
  // IsEnabledWithStates.
  template <class States>
  FeatureDecision ExplainWithStates(std::string_view featurePath, const States& states) const;

  // A feature element's own state: with enabled="1" it is on unless one
  // of its Disable entries matched, otherwise on only when one of its
  // Enable entries did. What the walk stores for it is that and the state
  // of the element that encloses it.
  static bool OwnStateOf(bool enabledMark, bool entryMatched) {
    return enabledMark ? !entryMatched : entryMatched;
  }
  static bool WalkedStateOf(bool ownState, bool parentState) { return ownState && parentState; }

  // Condition matching against this manager's context strings. A feature
  // element is the configuration tree node of one "Feature" element; a
  // config entry is one "Enable" or "Disable" child of its "Configs".
  // The walk asks the first question of a feature marked enabled and the
  // second of any other. `matched`, when given, is set to the first entry
  // that matches, or null; `answers` as for EvaluateConfigEntry.
  bool DisableConfigMatches(const boost::property_tree::ptree& feature,
                            const boost::property_tree::ptree** matched = nullptr,
                            ListAnswers* answers = nullptr) const;
  bool EnableConfigMatches(const boost::property_tree::ptree& feature,
                           const boost::property_tree::ptree** matched = nullptr,
                           ListAnswers* answers = nullptr) const;
  bool ConfigEntryMatches(const boost::property_tree::ptree& entry) const {
    return EvaluateConfigEntry(entry, nullptr, nullptr);
  }
  // The list test of `kind` on `value`, taken from `answers` when given.
  bool ListMatches(ConditionList kind, const std::string& value,
                   ListAnswers* answers = nullptr) const;
  bool PlatformListMatches(const std::string& value) const;
  bool LanguageListMatches(const std::string& value) const;
  bool LicensingListMatches(const std::string& value) const;
  // The token test of the lists of `kind` on one token, for a host whose
  // context string of `kind` is `hostValue`: it reads nothing else, so it
  // needs no manager. The one statement of the token rules; the forms
  // below ask it with this manager's context strings.
  static bool TokenMatches(ConditionList kind, const std::string& hostValue,
                           const std::string& token);
  bool TokenMatches(ConditionList kind, const std::string& token) const {
    return TokenMatches(kind, ContextString(kind), token);
  }
  bool PlatformTokenMatches(const std::string& token) const {
    return TokenMatches(ConditionList::kPlatform, platform, token);
  }
  bool LanguageTokenMatches(const std::string& token) const {
    return TokenMatches(ConditionList::kLanguage, language, token);
  }
  bool LicensingTokenMatches(const std::string& token) const {
    return TokenMatches(ConditionList::kLicensing, licensing, token);
  }
  // Whether `entry` matches, as ConfigEntryMatches answers. `outcomes`,
  // when given, gets each condition attribute appended with the result of
  // its own list test (config/load_observer.h); `answers`, when given,
  // holds the list answers of the load under way.
  bool EvaluateConfigEntry(const boost::property_tree::ptree& entry,
                           std::vector<ConditionOutcome>* outcomes,
                           ListAnswers* answers = nullptr) const;

  // Read-only views of what the manager holds: the C library's explain and
  // path listing read them, and so do the tool and the tests.
  const StateMap& feature_states() const { return featureStates; }
  const PropertyMap& feature_properties() const { return featureProperties; }
  const PathSet& always_on_features() const { return alwaysOnFeatures; }
  const PathSet& suppressible_features() const { return suppressibleFeatures; }
  bool no_configuration() const { return noConfiguration; }
  // The hashed indexes (lookup/path_index.h), for the tests and the
  // benchmarks, which compare them with the containers.
  const ManagerIndexes& feature_indexes() const { return *indexes; }

 private:
  // The context string the lists of `kind` are tested against.
  const std::string& ContextString(ConditionList kind) const {
    switch (kind) {
      case ConditionList::kPlatform:
        return platform;
      case ConditionList::kLanguage:
        return language;
      case ConditionList::kLicensing:
        break;
    }
    return licensing;
  }

  void LoadBuiltInFeatureLists();

  void LoadConfigurationFromStream(std::istream& config);
  void LoadConfigurationFromFile(const std::string& path);
  void LoadTree(const boost::property_tree::ptree& tree, LoadReports* observer);
  void LoadFeatures(LoadSession& session, const boost::property_tree::ptree& node,
                    std::string& pathPrefix, bool parentState);
  // `enclosing` is the node whose "Features" list holds the element: the
  // enclosing feature element, or the document at the top level.
  void LoadFeature(LoadSession& session, const boost::property_tree::ptree& feature,
                   const boost::property_tree::ptree& enclosing, std::string& pathPrefix,
                   bool parentState);
  void LoadProperties(LoadSession& session, const boost::property_tree::ptree& feature,
                      const std::string& featurePath);
  void LoadProperty(LoadSession& session, const boost::property_tree::ptree& property,
                    PropertyListSlot& slot);

  // The first entry named `entryName` under the feature's first "Configs"
  // that matches, or null: both questions of the walk.
  const boost::property_tree::ptree* FindMatchingConfigEntry(
      const boost::property_tree::ptree& feature, std::string_view entryName,
      ListAnswers* answers) const;

  template <bool kNamesLayer, class States, class Report>
  bool DecideFeature(std::string_view featurePath, const States& states, Report&& report) const;
  // Sets the state stored under `key`, inserting it when absent, map and
  // index together.
  void OverwriteState(const HashedPath& key, bool enabled);

  StateMap featureStates;
  PropertyMap featureProperties;
  // The hashed indexes over the four containers: each is built with its
  // container and changes with it. Declared after the maps that the state
  // index points into, so it goes before them; the indexes of the sets hold
  // views of their strings, which going after the sets never reads. Beside
  // the maps, whose headers queries read too, it measured fastest
  // (docs/performance.md).
  ManagerIndexesHolder indexes;
  PathSet alwaysOnFeatures;
  PathSet suppressibleFeatures;
  std::string configPath;
  std::string platform;
  std::string language;
  std::string licensing;
  std::int32_t options = 0;
  bool noConfiguration = false;
};

}  // namespace ostra

#endif  // OSTRA_SRC_STATE_FEATURE_MANAGER_IMPL_H_
