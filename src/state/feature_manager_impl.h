// The one concrete feature manager.

#ifndef OSTRA_SRC_STATE_FEATURE_MANAGER_IMPL_H_
#define OSTRA_SRC_STATE_FEATURE_MANAGER_IMPL_H_

#include <cstddef>
#include <cstdint>
#include <istream>
#include <string>
#include <string_view>
#include <vector>

#include <boost/property_tree/ptree_fwd.hpp>

#include "fast/feature_path.h"
#include "fast/path_index.h"
#include "ostra/feature_manager.h"

namespace ostra {

class ListAnswers;
class LoadObserver;

// The three condition lists of a config entry, in the order an entry tests
// them.
enum class ConditionList { kPlatform, kLanguage, kLicensing };
constexpr std::size_t kConditionListCount = 3;

// How one condition attribute of a config entry fared against the context.
struct ConditionOutcome {
  std::string attribute;  // "platform", "language" or "licensing"
  std::string value;      // exactly as the document wrote it
  bool matches = false;
  // A later attribute of the same name replaced this result.
  bool superseded = false;
};

// Which rule decided the answer of a query, first match wins in this order.
enum class DecisionLayer {
  kNoConfiguration,     // the manager was built without a configuration
  kAlwaysOn,            // the path is on the always-on list
  kSuppressed,          // option bit 0 and the path is on the suppressible list
  kAncestorSuppressed,  // option bit 0 and an ancestor is on the suppressible list
  kAncestorDisabled,    // an ancestor is stored as disabled
  kOwnState,            // the path's own stored state
  kNoState,             // nothing is stored for the path
};

// The answer to a query together with its reason.
struct FeatureDecision {
  bool enabled = false;
  DecisionLayer layer = DecisionLayer::kNoState;
  // The path whose entry decided: the ancestor for the two ancestor layers,
  // the queried path otherwise.
  std::string decidingPath;
};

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
  // `observer`, when given, hears every feature element the load decides.
  FeatureManagerImpl(std::istream& config, const std::string& platform, const std::string& language,
                     const std::string& licensing, std::int32_t options,
                     LoadObserver* observer = nullptr);

  // Builds a manager from the file at `path`; an empty path gives a manager
  // without configuration. Throws as the stream constructor does.
  FeatureManagerImpl(const std::string& path, const std::string& platform,
                     const std::string& language, const std::string& licensing,
                     std::int32_t options, LoadObserver* observer = nullptr);

  // Builds a manager from a configuration tree that ReadConfigurationTree
  // produced and that the caller keeps alive, so that the element pointers
  // `observer` hears stay valid after construction (the tools map them to
  // lines and check them). Loads exactly as the other two constructors do
  // once they have read their document.
  FeatureManagerImpl(const boost::property_tree::ptree& configurationTree,
                     const std::string& platform, const std::string& language,
                     const std::string& licensing, std::int32_t options,
                     LoadObserver* observer = nullptr);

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

  // The answer IsFeatureEnabled gives, with the layer that decided it.
  FeatureDecision ExplainFeature(const std::string& featurePath) const;

  // Condition matching against this manager's context strings. A feature
  // element is the configuration tree node of one "Feature" element; a
  // config entry is one "Enable" or "Disable" child of its "Configs".
  bool DisableConfigMatches(const boost::property_tree::ptree& feature) const;
  bool EnableConfigMatches(const boost::property_tree::ptree& feature) const;
  // The first entry named `entryName` under the feature's first "Configs"
  // that matches, or null.
  const boost::property_tree::ptree* FindMatchingConfigEntry(
      const boost::property_tree::ptree& feature, std::string_view entryName) const;
  bool ConfigEntryMatches(const boost::property_tree::ptree& entry) const;
  // The condition attributes of `entry` in document order, each with the
  // result it gave; ConfigEntryMatches is true exactly when every outcome
  // that is not superseded matches.
  std::vector<ConditionOutcome> ExplainConfigEntry(const boost::property_tree::ptree& entry) const;
  // ConfigEntryMatches and ExplainConfigEntry in one evaluation: returns
  // whether `entry` matches and appends its outcomes to `outcomes`.
  bool EvaluateConfigEntry(const boost::property_tree::ptree& entry,
                           std::vector<ConditionOutcome>& outcomes) const;
  bool PlatformListMatches(const std::string& value) const;
  bool LanguageListMatches(const std::string& value) const;
  bool LicensingListMatches(const std::string& value) const;
  bool PlatformTokenMatches(const std::string& token) const;
  bool LanguageTokenMatches(const std::string& token) const;
  bool LicensingTokenMatches(const std::string& token) const;

  // Read-only views for tools and tests.
  const StateMap& feature_states() const { return featureStates; }
  const PropertyMap& feature_properties() const { return featureProperties; }
  const PathSet& always_on_features() const { return alwaysOnFeatures; }
  const PathSet& suppressible_features() const { return suppressibleFeatures; }
  bool no_configuration() const { return noConfiguration; }
  // The hashed index over featureStates and featureProperties.
  const FeatureStateIndex& feature_index() const { return featureIndex; }

 private:
  void LoadBuiltInFeatureLists();

  void LoadConfigurationFromStream(std::istream& config);
  void LoadConfigurationFromFile(const std::string& path);
  void LoadTree(const boost::property_tree::ptree& tree);
  void LoadFeatures(const boost::property_tree::ptree& node, std::string& pathPrefix,
                    bool parentState);
  // `enclosing` is the node whose "Features" list holds the element: the
  // enclosing feature element, or the document at the top level.
  void LoadFeature(const boost::property_tree::ptree& feature,
                   const boost::property_tree::ptree& enclosing, std::string& pathPrefix,
                   bool parentState);
  // Where the properties of one feature element go: the feature's list in
  // featureProperties, found when the first of them is stored, and the
  // number of property elements the element holds.
  struct PropertyListSlot {
    const std::string& featurePath;
    FeaturePropertyList* list;
    std::size_t room;
  };
  void LoadProperties(const boost::property_tree::ptree& feature, const std::string& featurePath);
  void LoadProperty(const boost::property_tree::ptree& property, PropertyListSlot& slot);

  bool EvaluateConfigEntry(const boost::property_tree::ptree& entry,
                           std::vector<ConditionOutcome>* outcomes) const;
  // The list test of `kind` on `value`; while a document loads, its answer
  // comes from the load's ListAnswers.
  bool ListMatches(ConditionList kind, const std::string& value) const;

  template <bool kNamesLayer, class Report>
  bool DecideFeature(std::string_view featurePath, Report&& report) const;
  // Sets the state stored under `key`, inserting it when absent, map and
  // index together.
  void StoreState(const HashedPath& key, bool enabled);

  // Each index follows the container it indexes: it is built with it,
  // changes with it and goes before it.
  StateMap featureStates;
  PropertyMap featureProperties;
  FeatureStateIndex featureIndex;
  PathSet alwaysOnFeatures;
  FeaturePathSetIndex alwaysOnIndex;
  PathSet suppressibleFeatures;
  FeaturePathSetIndex suppressibleIndex;
  std::string configPath;
  std::string platform;
  std::string language;
  std::string licensing;
  std::int32_t options = 0;
  bool noConfiguration = false;
  // Set only while the constructor loads the document; null otherwise.
  LoadObserver* loadObserver = nullptr;
  // Set only while the loading walk runs; null otherwise.
  ListAnswers* listAnswers = nullptr;
  // The entries the load stored last, where it tries the next insertion
  // first; meaningful only while loading.
  StateMap::iterator lastStoredState;
  PropertyMap::iterator lastStoredProperties;
};

// Inserts every non-null entry of `table` into `paths`, exactly as written.
void InsertFeaturePaths(const char* const* table, std::size_t count,
                        FeatureManagerImpl::PathSet& paths);

}  // namespace ostra

#endif  // OSTRA_SRC_STATE_FEATURE_MANAGER_IMPL_H_
