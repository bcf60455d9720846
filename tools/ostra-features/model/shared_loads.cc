#include "model/shared_loads.h"

#include <cctype>
#include <iterator>
#include <map>

#include <boost/property_tree/ptree.hpp>

#include "config/document_names.h"
#include "state/feature_manager_impl.h"
#include "state/split_tokens.h"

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

// A string that is none of `taken`, letter case aside, starting with `stem`.
std::string FreshString(const std::string& stem, const std::set<std::string>& taken) {
  std::set<std::string> folded;
  for (const std::string& token : taken) {
    std::string lower = token;
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    folded.insert(lower);
  }
  std::string fresh = stem;
  for (int n = 2; folded.count(fresh) != 0; ++n) fresh = stem + std::to_string(n);
  return fresh;
}

// One string of each class of context strings that answer every list of
// `kind` in `texts` alike, asked of the library's matcher. The candidates
// are strings that spell no token (for platforms, one holding the letters
// of each set of platform families, which the family wildcards test for),
// every token of the lists (a string that spells a token is matched by
// it) in its own spelling and in lower and upper case, and the empty
// string.
std::vector<std::string> StringsTellingApart(ostra::ConditionList kind,
                                             const std::set<std::string>& texts) {
  std::set<std::string> tokens;
  for (const std::string& text : texts) {
    std::vector<std::string> split;
    ostra::SplitTokens(text, split, ostra::names::kListSeparators);
    tokens.insert(split.begin(), split.end());
  }
  // Made-up strings first, so that a class no token stands for alone is
  // shown by a name that reads as "any other".
  std::vector<std::string> candidates{FreshString("other", tokens)};
  if (kind == ostra::ConditionList::kPlatform) {
    const std::size_t families = std::size(ostra::names::kPlatformFamilies);
    for (std::size_t set = 1; set < (std::size_t{1} << families); ++set) {
      std::string letters;
      for (std::size_t f = 0; f < families; ++f) {
        if (((set >> f) & 1) != 0) letters += ostra::names::kPlatformFamilies[f].letters;
      }
      candidates.push_back(FreshString(letters + "-other", tokens));
    }
  }
  // A platform test minds the letter case of the family letters alone, so
  // a token's spellings in one case may fall in other classes than its own.
  for (const std::string& token : tokens) {
    candidates.push_back(token);
    for (const auto change : {::tolower, ::toupper}) {
      std::string spelled = token;
      for (char& c : spelled) c = static_cast<char>(change(static_cast<unsigned char>(c)));
      candidates.push_back(spelled);
    }
  }
  candidates.push_back("");
  static const boost::property_tree::ptree kNoFeatures;
  std::set<std::vector<bool>> seen;
  std::vector<std::string> kept;
  for (const std::string& candidate : candidates) {
    const ostra::FeatureManagerImpl matcher(kNoFeatures, candidate, candidate, candidate, 0);
    std::vector<bool> key;
    for (const std::string& text : texts) key.push_back(matcher.ListMatches(kind, text));
    if (seen.insert(key).second) kept.push_back(candidate);
  }
  return kept;
}

}  // namespace

std::vector<HostContext> KindsOfHost(const ConditionTexts& texts, std::size_t limit) {
  const std::vector<std::string> platforms = StringsTellingApart(
      ostra::ConditionList::kPlatform, texts.Of(ostra::ConditionList::kPlatform));
  const std::vector<std::string> languages = StringsTellingApart(
      ostra::ConditionList::kLanguage, texts.Of(ostra::ConditionList::kLanguage));
  const std::vector<std::string> licensings = StringsTellingApart(
      ostra::ConditionList::kLicensing, texts.Of(ostra::ConditionList::kLicensing));
  if (platforms.size() * languages.size() > limit ||
      platforms.size() * languages.size() * licensings.size() > limit) {
    return {};
  }
  std::vector<HostContext> contexts;
  for (const std::string& platform : platforms) {
    for (const std::string& language : languages) {
      for (const std::string& licensing : licensings) {
        contexts.push_back({platform, language, licensing, 0});
      }
    }
  }
  return contexts;
}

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
