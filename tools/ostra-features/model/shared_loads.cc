#include "model/shared_loads.h"

#include <map>

#include <boost/property_tree/ptree.hpp>

#include "state/feature_manager_impl.h"

namespace ostra_features {
namespace {

// Hears every config entry the walk evaluates and keeps the texts of its
// condition attributes.
class ConditionTextCollector : public ostra::LoadObserver {
 public:
  void OnFeature(const ostra::FeatureLoadRecord& record) override { static_cast<void>(record); }
  void OnConfigEntry(const ostra::ConfigEntryRecord& entry) override {
    for (const ostra::ConditionOutcome& outcome : entry.conditions) texts.Add(outcome);
  }

  ConditionTexts texts;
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
  for (const ostra::ConditionAttribute& attribute : ostra::kConditionAttributes) {
    for (const std::string& text : texts.Of(attribute.list)) {
      key.push_back(matcher.ListMatches(attribute.list, text));
    }
  }
  return key;
}

}  // namespace

void ConditionTexts::Add(const ostra::ConditionOutcome& condition) {
  texts_[static_cast<std::size_t>(condition.list)].insert(condition.value);
}

void ConditionTexts::Add(const ConditionTexts& other) {
  for (std::size_t kind = 0; kind < ostra::kConditionListCount; ++kind) {
    texts_[kind].insert(other.texts_[kind].begin(), other.texts_[kind].end());
  }
}

ConditionTexts ConditionTextsOf(const Document& document) {
  ConditionTextCollector collector;
  if (!document.noConfiguration()) document.BuildManager(HostContext{}, &collector);
  return collector.texts;
}

ConditionTexts ConditionTextsOf(const LoadRecords& records) {
  ConditionTexts texts;
  for (const ostra::FeatureLoadRecord& record : records.records()) {
    for (const ostra::ConfigEntryRecord* entry : records.EntriesOf(record.element)) {
      for (const ostra::ConditionOutcome& condition : entry->conditions) texts.Add(condition);
    }
  }
  return texts;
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
  for (const Document* document : documents) all.Add(ConditionTextsOf(*document));
  Sort(all, contexts);
}

SharedLoads::SharedLoads(const ConditionTexts& texts, const std::vector<HostContext>& contexts) {
  Sort(texts, contexts);
}

void SharedLoads::Sort(const ConditionTexts& texts, const std::vector<HostContext>& contexts) {
  std::map<std::vector<bool>, std::size_t> classes;
  for (std::size_t i = 0; i < contexts.size(); ++i) {
    const auto found = classes.emplace(ClassKey(contexts[i], texts), members_.size());
    if (found.second) members_.emplace_back();
    classOf_.push_back(found.first->second);
    members_[found.first->second].push_back(i);
  }
}

}  // namespace ostra_features
