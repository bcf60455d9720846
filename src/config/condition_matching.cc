// Whether a feature's Enable or Disable rules apply to this host.
//
// Entries of one kind are joined by OR, the condition attributes of one
// entry by AND (an absent attribute counts as true), and the tokens of one
// value list by OR.

#include <vector>

#include <boost/algorithm/string/predicate.hpp>
#include <boost/property_tree/ptree.hpp>

#include "config/document_names.h"
#include "state/feature_manager_impl.h"
#include "state/split_tokens.h"

namespace ostra {
namespace {

using boost::property_tree::ptree;

// Separators of the platform, language and licensing lists.
const std::string kListSeparators = ", ";

// Case-insensitive equality under a copy of the global locale taken now.
bool EqualsIgnoringCase(const std::string& token, const std::string& other) {
  return boost::algorithm::iequals(token, other);
}

bool Contains(const std::string& text, const char* part) {
  return text.find(part) != std::string::npos;
}

// True when `token` passes `test` for some token of `value`.
template <class TokenTest>
bool SomeTokenMatches(const std::string& value, TokenTest test) {
  std::vector<std::string> tokens;
  SplitTokens(value, tokens, kListSeparators);
  for (const std::string& token : tokens) {
    if (test(token)) return true;
  }
  return false;
}

// A platform family: the lower-case letters both the context and the token
// must contain, and the token that stands for every member.
struct PlatformFamily {
  const char* letters;
  const char* wildcard;
};

// "win" is tried before "mac".
const PlatformFamily kPlatformFamilies[] = {{"win", "win-all"}, {"mac", "mac-all"}};

}  // namespace

const ptree* FeatureManagerImpl::FindMatchingConfigEntry(const ptree& feature,
                                                         std::string_view entryName) const {
  for (const ptree::value_type& entry : FirstChild(feature, names::kConfigs)) {
    if (entry.first == entryName && ConfigEntryMatches(entry.second)) return &entry.second;
  }
  return nullptr;
}

bool FeatureManagerImpl::DisableConfigMatches(const ptree& feature) const {
  return FindMatchingConfigEntry(feature, names::kDisable) != nullptr;
}

bool FeatureManagerImpl::EnableConfigMatches(const ptree& feature) const {
  return FindMatchingConfigEntry(feature, names::kEnable) != nullptr;
}

bool FeatureManagerImpl::ConfigEntryMatches(const ptree& entry) const {
  return EvaluateConfigEntry(entry, nullptr);
}

std::vector<ConditionOutcome> FeatureManagerImpl::ExplainConfigEntry(const ptree& entry) const {
  std::vector<ConditionOutcome> outcomes;
  EvaluateConfigEntry(entry, &outcomes);
  return outcomes;
}

// The one implementation of an entry's conditions; `outcomes`, when given,
// hears each condition attribute with its result.
bool FeatureManagerImpl::EvaluateConfigEntry(const ptree& entry,
                                             std::vector<ConditionOutcome>* outcomes) const {
  bool platformMatches = true;
  bool languageMatches = true;
  bool licensingMatches = true;
  // Every condition attribute is evaluated, and a repeated one replaces the
  // result of its earlier occurrence.
  for (const ptree::value_type& attribute : FirstChild(entry, names::kAttributes)) {
    const std::string& value = attribute.second.data();
    bool* result = nullptr;
    if (attribute.first == names::kPlatform) {
      platformMatches = PlatformListMatches(value);
      result = &platformMatches;
    } else if (attribute.first == names::kLanguage) {
      languageMatches = LanguageListMatches(value);
      result = &languageMatches;
    } else if (attribute.first == names::kLicensing) {
      licensingMatches = LicensingListMatches(value);
      result = &licensingMatches;
    }
    if (outcomes != nullptr && result != nullptr) {
      for (ConditionOutcome& earlier : *outcomes) {
        if (earlier.attribute == attribute.first) earlier.superseded = true;
      }
      outcomes->push_back({attribute.first, value, *result, false});
    }
  }
  return platformMatches && languageMatches && licensingMatches;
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

bool FeatureManagerImpl::PlatformTokenMatches(const std::string& token) const {
  // "all" is exact here, unlike in language and licensing lists.
  if (token == "all") return true;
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

bool FeatureManagerImpl::LanguageTokenMatches(const std::string& token) const {
  return EqualsIgnoringCase(token, "all") || EqualsIgnoringCase(token, language);
}

bool FeatureManagerImpl::LicensingTokenMatches(const std::string& token) const {
  return EqualsIgnoringCase(token, "all") || EqualsIgnoringCase(token, licensing);
}

}  // namespace ostra
