#include "model/shared_loads.h"

#include <cctype>
#include <iterator>
#include <map>

#include <boost/property_tree/ptree.hpp>

#include "config/document_names.h"
#include "config/list_answers.h"
#include "state/decide_feature.h"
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

// Matching reads only the manager's context strings, so a manager over an
// empty tree holds all it needs.
std::unique_ptr<ostra::FeatureManagerImpl> Matcher(const HostContext& context) {
  static const boost::property_tree::ptree kNoFeatures;
  return std::make_unique<ostra::FeatureManagerImpl>(
      kNoFeatures, context.platform, context.language, context.licensing, context.options);
}

std::string HostContext::*const kStringOf[] = {&HostContext::platform, &HostContext::language,
                                               &HostContext::licensing};

// The context string that lists of `kind` are tested against.
const std::string& StringOf(const HostContext& context, ostra::ConditionList kind) {
  return context.*kStringOf[static_cast<std::size_t>(kind)];
}

// The answers of the list test of `kind` for every text of `texts`, for
// each distinct context string of that kind: the test reads only the
// string of its own kind, so one manager holding a string as every string
// answers for all the contexts that hold it.
class StringAnswers {
 public:
  StringAnswers(const ConditionTexts& texts, ostra::ConditionList kind)
      : texts_(texts), kind_(kind) {}

  // The answers for the texts, in their sorted order, for `value`; the
  // same vector for the same string.
  const std::vector<bool>& Of(const std::string& value) {
    const auto known = answers_.find(value);
    if (known != answers_.end()) return known->second;
    const auto matcher = Matcher({value, value, value, 0});
    std::vector<bool> answers;
    for (const std::string& text : texts_.Of(kind_))
      answers.push_back(matcher->ListMatches(kind_, text));
    return answers_.emplace(value, std::move(answers)).first->second;
  }

 private:
  const ConditionTexts& texts_;
  ostra::ConditionList kind_;
  std::map<std::string, std::vector<bool>> answers_;
};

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

std::vector<HostContext> SharedLoads::ProductRepresentatives(
    const ConditionTexts& texts, const std::vector<std::string>& platforms,
    const std::vector<std::string>& languages, const std::vector<std::string>& licensings) {
  // For each kind, the first value of each class of its values, in order.
  const std::vector<std::string>* lists[] = {&platforms, &languages, &licensings};
  std::vector<std::string> firsts[ostra::kConditionListCount];
  std::size_t count = 1;
  for (std::size_t kind = 0; kind < ostra::kConditionListCount; ++kind) {
    StringAnswers strings(texts, ostra::kConditionAttributes[kind].list);
    std::set<std::vector<bool>> seen;
    for (const std::string& value : *lists[kind]) {
      if (seen.insert(strings.Of(value)).second) firsts[kind].push_back(value);
    }
    count *= firsts[kind].size();
    if (count > kMostClasses) {
      throw UsageError("the document's rules tell more than " + std::to_string(kMostClasses) +
                       " kinds of declared context apart; declare fewer values");
    }
  }
  std::vector<HostContext> representatives;
  for (const std::string& platform : firsts[0]) {
    for (const std::string& language : firsts[1]) {
      for (const std::string& licensing : firsts[2]) {
        representatives.push_back({platform, language, licensing, 0});
      }
    }
  }
  return representatives;
}

std::vector<HostContext> SharedLoads::Representatives(
    const std::vector<HostContext>& contexts) const {
  std::vector<HostContext> representatives;
  for (const std::vector<std::size_t>& members : members_) {
    representatives.push_back(contexts[members.front()]);
  }
  return representatives;
}

void SharedLoads::Sort(const ConditionTexts& texts, const std::vector<HostContext>& contexts) {
  // Contexts whose strings give the same answers for every condition text
  // of their kind, under the same option bits, load alike. Each string's
  // answers are asked once, however many contexts hold it.
  std::vector<StringAnswers> strings;
  for (const ostra::ConditionAttribute& attribute : ostra::kConditionAttributes) {
    strings.emplace_back(texts, attribute.list);
  }
  // For each kind, a number for each distinct vector of answers.
  std::map<std::vector<bool>, std::size_t> answerIds[ostra::kConditionListCount];
  std::map<std::vector<std::size_t>, std::size_t> classes;
  for (std::size_t i = 0; i < contexts.size(); ++i) {
    std::vector<std::size_t> key;
    for (std::size_t kind = 0; kind < strings.size(); ++kind) {
      const std::vector<bool>& answers =
          strings[kind].Of(StringOf(contexts[i], ostra::kConditionAttributes[kind].list));
      key.push_back(answerIds[kind].emplace(answers, answerIds[kind].size()).first->second);
    }
    key.push_back(static_cast<std::uint32_t>(contexts[i].options));
    const auto found = classes.emplace(std::move(key), members_.size());
    if (found.second) members_.emplace_back();
    classOf_.push_back(found.first->second);
    members_[found.first->second].push_back(i);
  }
}

// What the load reports that ClassAnswers needs: every named feature
// element, the element that encloses it, whether its state was stored,
// and the conditions of the config entries the walk consults for it.
class ClassAnswers::Walk : public ostra::LoadObserver {
 public:
  struct Feature {
    std::size_t parent;  // index into features, or kTop
    std::size_t path;    // index into the declared paths when stored, else kTop
    bool enabledMark;
    std::size_t firstEntry;  // its consulted entries are entries[firstEntry, endEntry)
    std::size_t endEntry;
  };
  static constexpr std::size_t kTop = static_cast<std::size_t>(-1);

  Walk(std::vector<std::string>& paths, std::vector<const boost::property_tree::ptree*>& elements)
      : paths_(paths), elements_(elements) {}

  void OnFeature(const ostra::FeatureLoadRecord& record) override {
    const auto parent = byElement_.find(record.enclosing);
    const std::size_t path = record.stored ? paths_.size() : kTop;
    if (record.stored) {
      paths_.push_back(record.path);
      elements_.push_back(record.element);
    }
    byElement_.emplace(record.element, features.size());
    features.push_back({parent == byElement_.end() ? kTop : parent->second, path,
                        record.enabledMark, entries.size(), entries.size()});
  }

  // Entries come right after their feature element. Entries whose
  // conditions are the same (the last value of each condition attribute,
  // which is what the entry test reads) share one number, so each is
  // tested once per class.
  void OnConfigEntry(const ostra::ConfigEntryRecord& entry) override {
    if (!entry.consulted) return;
    std::string key;
    for (const ostra::ConditionOutcome& condition : entry.conditions) {
      if (condition.superseded) continue;
      key += std::to_string(static_cast<int>(condition.list)) + '\0' + condition.value + '\1';
      texts.Add(condition);
    }
    const auto found = kinds_.emplace(std::move(key), kindEntries.size());
    if (found.second) kindEntries.push_back(entry.entry);
    entries.push_back(found.first->second);
    features.back().endEntry = entries.size();
  }

  std::vector<Feature> features;
  std::vector<std::size_t> entries;  // the number of each consulted entry's conditions
  std::vector<const boost::property_tree::ptree*> kindEntries;  // one entry of each number
  ConditionTexts texts;

 private:
  std::vector<std::string>& paths_;
  std::vector<const boost::property_tree::ptree*>& elements_;
  std::unordered_map<const boost::property_tree::ptree*, std::size_t> byElement_;
  std::unordered_map<std::string, std::size_t> kinds_;
};

namespace {

// The states one class stores, as the query rules read them, noting which
// paths a query looked at.
class ClassStates {
 public:
  ClassStates(const std::unordered_map<std::string_view, std::size_t>& index, const bool* states,
              std::size_t classes, std::size_t cls, std::vector<std::size_t>& looked)
      : index_(index), states_(states), classes_(classes), cls_(cls), looked_(looked) {}

  const bool* Find(const ostra::HashedPath& key) const {
    const auto found = key.needsJoining ? index_.find(key.ToString()) : index_.find(key.text);
    if (found == index_.end()) return nullptr;
    looked_.push_back(found->second);
    return &states_[found->second * classes_ + cls_];
  }
  bool MayBeDisabled(const ostra::HashedPath&) const { return true; }

 private:
  const std::unordered_map<std::string_view, std::size_t>& index_;
  const bool* states_;
  std::size_t classes_;
  std::size_t cls_;
  std::vector<std::size_t>& looked_;
};

}  // namespace

namespace {

// Passes each report of one load to two observers.
class BothObservers : public ostra::LoadObserver {
 public:
  BothObservers(ostra::LoadObserver& first, ostra::LoadObserver& second)
      : first_(first), second_(second) {}
  void OnFeature(const ostra::FeatureLoadRecord& record) override {
    first_.OnFeature(record);
    second_.OnFeature(record);
  }
  void OnUnnamedFeature(const boost::property_tree::ptree& element,
                        const std::string& pathPrefix) override {
    first_.OnUnnamedFeature(element, pathPrefix);
    second_.OnUnnamedFeature(element, pathPrefix);
  }
  bool HearsDetail() const override { return first_.HearsDetail() || second_.HearsDetail(); }
  void OnSkipped(const ostra::SkippedElement& skipped) override {
    first_.OnSkipped(skipped);
    second_.OnSkipped(skipped);
  }
  void OnSkippedAttribute(const ostra::SkippedAttribute& skipped) override {
    first_.OnSkippedAttribute(skipped);
    second_.OnSkippedAttribute(skipped);
  }
  void OnConfigEntry(const ostra::ConfigEntryRecord& entry) override {
    first_.OnConfigEntry(entry);
    second_.OnConfigEntry(entry);
  }
  void OnProperty(const ostra::PropertyRecord& property) override {
    first_.OnProperty(property);
    second_.OnProperty(property);
  }

 private:
  ostra::LoadObserver& first_;
  ostra::LoadObserver& second_;
};

}  // namespace

ClassAnswers::ClassAnswers(const Document& document, ostra::LoadObserver* alsoHearing)
    : walk_(std::make_unique<Walk>(paths_, elements_)) {
  if (document.noConfiguration()) {
    loaded_ = document.BuildManager(HostContext{}, alsoHearing);
  } else if (alsoHearing != nullptr) {
    BothObservers both(*walk_, *alsoHearing);
    loaded_ = document.BuildManager(HostContext{}, &both);
  } else {
    loaded_ = document.BuildManager(HostContext{}, walk_.get());
  }
  for (std::size_t i = 0; i < paths_.size(); ++i) pathIndex_.emplace(paths_[i], i);
}

const ConditionTexts& ClassAnswers::texts() const { return walk_->texts; }

void ClassAnswers::Answer(const std::vector<HostContext>& representatives) {
  const Walk& walk = *walk_;
  classes_ = representatives.size();
  matchers_.clear();
  // Each condition text's answers, once per distinct string of its kind.
  std::vector<StringAnswers> strings;
  for (const ostra::ConditionAttribute& attribute : ostra::kConditionAttributes) {
    strings.emplace_back(walk.texts, attribute.list);
  }
  states_.reset(new bool[paths_.size() * classes_]());
  std::vector<unsigned char> matched(walk.kindEntries.size());
  std::vector<unsigned char> walked(walk.features.size());
  for (std::size_t cls = 0; cls < classes_; ++cls) {
    const HostContext& context = representatives[cls];
    matchers_.push_back(Matcher(context));
    const ostra::FeatureManagerImpl& matcher = *matchers_.back();
    // The load's answers for the list tests, from the strings' answers.
    ostra::ListAnswers answers;
    for (std::size_t kind = 0; kind < strings.size(); ++kind) {
      const ostra::ConditionList list = ostra::kConditionAttributes[kind].list;
      const std::vector<bool>& known = strings[kind].Of(StringOf(context, list));
      std::size_t i = 0;
      for (const std::string& text : walk.texts.Of(list)) {
        const bool answer = known[i++];
        answers.Answer(list, text, [answer] { return answer; });
      }
    }
    for (std::size_t i = 0; i < walk.kindEntries.size(); ++i) {
      matched[i] = matcher.EvaluateConfigEntry(*walk.kindEntries[i], nullptr, &answers);
    }
    for (std::size_t f = 0; f < walk.features.size(); ++f) {
      const Walk::Feature& feature = walk.features[f];
      bool entryMatched = false;
      for (std::size_t e = feature.firstEntry; e < feature.endEntry && !entryMatched; ++e) {
        entryMatched = matched[walk.entries[e]] != 0;
      }
      const bool parentState = feature.parent == Walk::kTop || walked[feature.parent] != 0;
      const bool state = ostra::FeatureManagerImpl::WalkedStateOf(
          ostra::FeatureManagerImpl::OwnStateOf(feature.enabledMark, entryMatched), parentState);
      walked[f] = state;
      if (feature.path != Walk::kTop) states_[feature.path * classes_ + cls] = state;
    }
  }
  Query(representatives);
}

void ClassAnswers::Query(const std::vector<HostContext>& representatives) {
  enabled_.assign(paths_.size() * classes_, 0);
  std::vector<std::size_t> pending;
  std::vector<std::size_t> later;
  std::vector<std::size_t> looked;
  for (std::size_t path = 0; path < paths_.size(); ++path) {
    pending.resize(classes_);
    for (std::size_t cls = 0; cls < classes_; ++cls) pending[cls] = cls;
    while (!pending.empty()) {
      // The query of one class; its answer holds for every class that
      // agrees on everything the query read: the states it looked up, and
      // option bit 0, the one bit the query rules read.
      const std::size_t asked = pending.front();
      looked.clear();
      const ClassStates states(pathIndex_, states_.get(), classes_, asked, looked);
      const bool answer = matchers_[asked]->IsEnabledWithStates(paths_[path], states);
      const bool suppressing = (representatives[asked].options & 1) != 0;
      later.clear();
      for (const std::size_t cls : pending) {
        bool same = ((representatives[cls].options & 1) != 0) == suppressing;
        for (std::size_t i = 0; same && i < looked.size(); ++i) {
          same = states_[looked[i] * classes_ + cls] == states_[looked[i] * classes_ + asked];
        }
        if (same) {
          enabled_[path * classes_ + cls] = answer;
        } else {
          later.push_back(cls);
        }
      }
      pending.swap(later);
    }
  }
}

ClassAnswers::~ClassAnswers() = default;

bool ClassAnswers::IsEnabledAt(const std::string& path, std::size_t cls) const {
  // A document that holds no configuration answers as the library's own
  // manager of it does, whatever the context.
  if (loaded_->no_configuration()) return loaded_->IsFeatureEnabled(path);
  std::vector<std::size_t> looked;
  const ClassStates states(pathIndex_, states_.get(), classes_, cls, looked);
  return matchers_[cls]->IsEnabledWithStates(path, states);
}

const ostra::FeaturePropertyList& ClassAnswers::StoredProperties(std::size_t path) const {
  static const ostra::FeaturePropertyList kNone;
  const auto& stored = loaded_->feature_properties();
  const auto found = stored.find(paths_[path]);
  return found == stored.end() ? kNone : found->second;
}

}  // namespace ostra_features
