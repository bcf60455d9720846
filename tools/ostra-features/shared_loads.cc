#include "shared_loads.h"

#include <map>
#include <set>

#include <boost/property_tree/ptree.hpp>

#include "config/document_names.h"
#include "config/load_observer.h"
#include "state/feature_manager_impl.h"

namespace ostra_features {
namespace {

// Hears every config entry the walk evaluates and keeps the texts of its
// condition attributes.
class ConditionTextCollector : public ostra::LoadObserver {
 public:
  void OnFeature(const ostra::FeatureLoadRecord& record) override { static_cast<void>(record); }
  void OnConfigEntry(const ostra::ConfigEntryRecord& entry) override {
    for (const ostra::ConditionOutcome& outcome : entry.conditions) {
      if (outcome.attribute == ostra::names::kPlatform) {
        platforms.insert(outcome.value);
      } else if (outcome.attribute == ostra::names::kLanguage) {
        languages.insert(outcome.value);
      } else {
        licensings.insert(outcome.value);
      }
    }
  }

  std::set<std::string> platforms;
  std::set<std::string> languages;
  std::set<std::string> licensings;
};

// What a context's strings answer for every condition text, and its option
// bits: contexts with the same key load alike.
std::vector<bool> ClassKey(const HostContext& context, const ConditionTexts& texts) {
  // Matching reads only the manager's context strings, so a manager over
  // an empty tree holds all it needs.
  static const boost::property_tree::ptree kNoFeatures;
  const ostra::FeatureManagerImpl matcher(kNoFeatures, context.platform, context.language,
                                          context.licensing, context.options);
  std::vector<bool> key;
  for (int bit = 0; bit < 32; ++bit) key.push_back(((context.options >> bit) & 1) != 0);
  for (const std::string& text : texts.platforms) key.push_back(matcher.PlatformListMatches(text));
  for (const std::string& text : texts.languages) key.push_back(matcher.LanguageListMatches(text));
  for (const std::string& text : texts.licensings) {
    key.push_back(matcher.LicensingListMatches(text));
  }
  return key;
}

}  // namespace

ConditionTexts ConditionTextsOf(const Document& document) {
  ConditionTextCollector collector;
  if (!document.noConfiguration()) document.BuildManager(HostContext{}, &collector);
  return {{collector.platforms.begin(), collector.platforms.end()},
          {collector.languages.begin(), collector.languages.end()},
          {collector.licensings.begin(), collector.licensings.end()}};
}

SharedLoads::SharedLoads(const std::vector<const Document*>& documents,
                         const std::vector<HostContext>& contexts) {
  // One context needs no survey of the documents' conditions.
  if (contexts.size() == 1) {
    classOf_.push_back(0);
    members_.push_back({0});
    return;
  }
  ConditionTexts all;
  for (const Document* document : documents) {
    ConditionTexts texts = ConditionTextsOf(*document);
    all.platforms.insert(all.platforms.end(), texts.platforms.begin(), texts.platforms.end());
    all.languages.insert(all.languages.end(), texts.languages.begin(), texts.languages.end());
    all.licensings.insert(all.licensings.end(), texts.licensings.begin(), texts.licensings.end());
  }
  std::map<std::vector<bool>, std::size_t> classes;
  for (std::size_t i = 0; i < contexts.size(); ++i) {
    const auto found = classes.emplace(ClassKey(contexts[i], all), members_.size());
    if (found.second) members_.emplace_back();
    classOf_.push_back(found.first->second);
    members_[found.first->second].push_back(i);
  }
}

}  // namespace ostra_features
