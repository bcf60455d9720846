// Whether a feature's Enable or Disable rules apply to this host.
//
// Entries of one kind are joined by OR, the condition attributes of one
// entry by AND (an absent attribute counts as true), and the tokens of one
// value list by OR.

#include <algorithm>
#include <cstddef>
#include <string_view>
#include <vector>

#include <boost/algorithm/string/predicate.hpp>
#include <boost/property_tree/ptree.hpp>

#include "config/document_names.h"
#include "config/document_shape.h"
#include "config/list_answers.h"
#include "config/load_observer.h"
#include "state/feature_manager_impl.h"
#include "state/split_tokens.h"

namespace ostra {
namespace {

using boost::property_tree::ptree;

// Kept as a string: SplitTokens takes one, and loading splits many lists.
const std::string kListSeparators = names::kListSeparators;

// Case-insensitive equality under a copy of the global locale taken now.
// iequals answers false for strings of different lengths and true for equal
// bytes, whatever the locale maps; only the remaining pairs need its
// comparison, which copies the locale and looks up its case mapping for
// every character, at many times the cost of these two checks.
bool EqualsIgnoringCase(const std::string& token, std::string_view other) {
  if (token.size() != other.size()) return false;
  if (token == other) return true;
  return boost::algorithm::iequals(token, other);
}

bool Contains(const std::string& text, std::string_view part) {
  return text.find(part) != std::string::npos;
}

// An empty token list for SomeTokenMatches. Each thread keeps one and
// empties it before every use, so that the list's buffer is allocated once
// rather than for every attribute of a document.
std::vector<std::string>& EmptyTokenList() {
  thread_local std::vector<std::string> tokens;
  tokens.clear();
  return tokens;
}

// True when `token` passes `test` for some token of `value`.
template <class TokenTest>
bool SomeTokenMatches(const std::string& value, TokenTest test) {
  // A value without separators is a list of itself alone, or of nothing
  // when empty, exactly as splitting it would give; only real lists are
  // split.
  if (value.find_first_of(kListSeparators) == std::string::npos) {
    return !value.empty() && test(value);
  }
  std::vector<std::string>& tokens = EmptyTokenList();
  SplitTokens(value, tokens, kListSeparators);
  for (const std::string& token : tokens) {
    if (test(token)) return true;
  }
  return false;
}

using names::kAllToken;
using names::kPlatformFamilies;
using names::PlatformFamily;

}  // namespace

const ptree* FeatureManagerImpl::FindMatchingConfigEntry(const ptree& feature,
                                                         std::string_view entryName,
                                                         ListAnswers* answers) const {
  for (const ptree::value_type& entry : FirstChild(feature, WalkedChildren().configs)) {
    if (entry.first == entryName && EvaluateConfigEntry(entry.second, nullptr, answers)) {
      return &entry.second;
    }
  }
  return nullptr;
}

namespace {

bool Matched(const ptree* entry, const ptree** matched) {
  if (matched != nullptr) *matched = entry;
  return entry != nullptr;
}

}  // namespace

bool FeatureManagerImpl::DisableConfigMatches(const ptree& feature, const ptree** matched,
                                              ListAnswers* answers) const {
  return Matched(FindMatchingConfigEntry(feature, names::kDisable, answers), matched);
}

bool FeatureManagerImpl::EnableConfigMatches(const ptree& feature, const ptree** matched,
                                             ListAnswers* answers) const {
  return Matched(FindMatchingConfigEntry(feature, names::kEnable, answers), matched);
}

// The one implementation of an entry's conditions.
bool FeatureManagerImpl::EvaluateConfigEntry(const ptree& entry,
                                             std::vector<ConditionOutcome>* outcomes,
                                             ListAnswers* answers) const {
  // A repeated condition attribute replaces the result of its earlier
  // occurrences, and the three results are joined by AND. The list tests
  // only read, so testing just the last occurrence of each, and stopping at
  // the first that fails, gives the answer that testing all of them gives.
  // The last value of each condition attribute, by kind of list.
  const std::string* values[kConditionListCount] = {};
  const std::size_t firstOutcome = outcomes != nullptr ? outcomes->size() : 0;
  for (const ptree::value_type& attribute : FirstChild(entry, WalkedChildren().attributes)) {
    ConditionList kind;
    if (!ConditionListNamed(attribute.first, kind)) continue;
    const std::string& value = attribute.second.data();
    values[static_cast<std::size_t>(kind)] = &value;
    if (outcomes != nullptr) {
      for (auto earlier = outcomes->begin() + static_cast<std::ptrdiff_t>(firstOutcome);
           earlier != outcomes->end(); ++earlier) {
        if (earlier->attribute == attribute.first) earlier->superseded = true;
      }
      outcomes->push_back({attribute.first, kind, value, ListMatches(kind, value, answers), false});
    }
  }
  if (outcomes != nullptr) {
    // Every list has been tested once already: the entry matches when the
    // last occurrence of each condition attribute did.
    return std::all_of(outcomes->begin() + static_cast<std::ptrdiff_t>(firstOutcome),
                       outcomes->end(),
                       [](const ConditionOutcome& o) { return o.superseded || o.matches; });
  }
  for (std::size_t kind = 0; kind < kConditionListCount; ++kind) {
    if (values[kind] != nullptr &&
        !ListMatches(static_cast<ConditionList>(kind), *values[kind], answers)) {
      return false;
    }
  }
  return true;
}

bool FeatureManagerImpl::ListMatches(ConditionList kind, const std::string& value,
                                     ListAnswers* answers) const {
  const auto test = [this, kind, &value] {
    switch (kind) {
      case ConditionList::kPlatform:
        return PlatformListMatches(value);
      case ConditionList::kLanguage:
        return LanguageListMatches(value);
      case ConditionList::kLicensing:
        break;
    }
    return LicensingListMatches(value);
  };
  return answers != nullptr ? answers->Answer(kind, value, test) : test();
}

bool FeatureManagerImpl::PlatformListMatches(const std::string& value) const {
  return SomeTokenMatches(value, [this](const std::string& t) { return PlatformTokenMatches(t); });
}

bool FeatureManagerImpl::LanguageListMatches(const std::string& value) const {
  return SomeTokenMatches(value, [this](const std::string& t) { return LanguageTokenMatches(t); });
}

bool FeatureManagerImpl::LicensingListMatches(const std::string& value) const {
  return SomeTokenMatches(value, [this](const std::string& t) { return LicensingTokenMatches(t); });
}

namespace {

// The platform token test for a host on `platform`.
bool PlatformTokenTest(const std::string& platform, const std::string& token) {
  // "all" is exact here, unlike in language and licensing lists.
  if (token == kAllToken) return true;
  if (platform.empty()) return false;
  // The family test is case-sensitive and comes first, so letter case is
  // ignored only outside the family letters: "win-ALL" is the wildcard,
  // "WIN-ALL" is not.
  for (const PlatformFamily& family : kPlatformFamilies) {
    if (Contains(platform, family.letters) && Contains(token, family.letters)) {
      return EqualsIgnoringCase(token, family.wildcard) || EqualsIgnoringCase(token, platform);
    }
  }
  return false;
}

// The language and licensing token test for a host whose string is `value`.
bool WordTokenTest(const std::string& value, const std::string& token) {
  return EqualsIgnoringCase(token, kAllToken) || EqualsIgnoringCase(token, value);
}

}  // namespace

bool FeatureManagerImpl::TokenMatches(ConditionList kind, const std::string& hostValue,
                                      const std::string& token) {
  return kind == ConditionList::kPlatform ? PlatformTokenTest(hostValue, token)
                                          : WordTokenTest(hostValue, token);
}

}  // namespace ostra
