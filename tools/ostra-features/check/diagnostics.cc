/*
 * Holds the table of rules and the lookup into it by id. AllRules builds the table once, on its
 * first call, and hands out the same vector from then on. FindRule builds a hash index over that
 * vector on its own first call and answers from it afterwards. The index stores pointers into the
 * table, so the table must never be changed or copied in between. A new rule needs both its id
 * constant and an entry in the table, or FindRule returns null for it.
 */
#include "check/diagnostics.h"

#include <unordered_map>

#include "config/strict_reading.h"

namespace ostra_features {

// The reference stays valid until the program's static objects are destroyed, so callers may keep
// it, or pointers to the entries. A function-local static is also ready for a caller that runs
// during static initialization, and its construction is thread-safe.
const std::vector<RuleInfo>& AllRules() {
  using namespace rules;
  // Entries are filled by position: id, severity, summary, name, command. Leaving out the last two
  // gives a null name and the command "check". The refs entries at the end therefore spell out a
  // name even where it equals the Pascal-case form, such as "UndeclaredPath", since the command
  // can't be given without the field before it. RuleInfo keeps bare pointers, so every string used
  // here must live as long as the table; a string literal does, a temporary std::string would not.
  static const std::vector<RuleInfo> kRules = {
      {kRejected, Severity::kError, "The library's reader rejects the document.",
       "DocumentRejected"},
      {kNotWellFormed, Severity::kWarning,
       "The document is not well-formed XML, so editors and other XML tools refuse it."},
      {kEndTagMismatch, Severity::kWarning, ostra::strict_rules::kEndTagMismatch.summary},
      {kNoConfiguration, Severity::kWarning,
       "Empty standard input: a host has no configuration and every feature reads on."},
      {kNoFeatures, Severity::kWarning,
       "The document has no top-level Features element, so it declares no features."},
      {kIgnoredTopLevel, Severity::kWarning, ostra::strict_rules::kIgnoredTopLevel.summary},
      {kUnknownElement, Severity::kWarning, "An element the library does not know is ignored."},
      {kMisplacedElement, Severity::kWarning,
       "A known element in a place where the library does not read it is ignored."},
      {kUnknownAttribute, Severity::kWarning,
       "An attribute the library does not read on this element is ignored."},
      {kRepeatedAttribute, Severity::kWarning, ostra::strict_rules::kRepeatedAttribute.summary},
      {kIgnoredText, Severity::kWarning, "Text content is ignored."},
      {kSecondContainer, Severity::kWarning,
       "A second Configs, Properties or Features element is ignored with its content."},
      {kEnabledNotOne, Severity::kWarning,
       "An enabled value that reads as yes but is not \"1\" leaves the feature off."},
      {kUnnamedFeature, Severity::kWarning,
       "A Feature without a name is skipped with everything inside it."},
      {kUnnamedProperty, Severity::kWarning, "A Property without a name is ignored."},
      {kRepeatedProperty, Severity::kWarning,
       "A property name given again on one feature: a host's list holds both values."},
      {kRepeatedPath, Severity::kWarning,
       "A feature path declared again: the later state is ignored."},
      {kCaseOnlyDifference, Severity::kWarning,
       "Two feature paths, or two property names of one feature, that differ only in letter "
       "case: names compare with case, so they are two."},
      {kRuleNeverConsulted, Severity::kWarning,
       "An Enable entry on a feature with enabled=\"1\", or a Disable entry on one without, is "
       "never consulted."},
      {kAlwaysOnFeature, Severity::kWarning,
       "A feature on the library's built-in always-on list that the document switches off: its "
       "state is not consulted."},
      {kNoCondition, Severity::kWarning,
       "A config entry whose attributes are none of platform, language and licensing matches "
       "every host."},
      {kMatchesEveryHost, Severity::kWarning,
       "A config entry each of whose conditions every host passes ('all'), so it matches every "
       "host."},
      {kEmptyCondition, Severity::kWarning,
       "A condition attribute that lists no value can never match."},
      {kPlatformNeverMatches, Severity::kWarning, "A platform token can match no platform at all."},
      {kTokenSeparator, Severity::kWarning,
       "A ';' or '|' inside a condition token, which separates nothing: the token is one."},
      {kUnknownToken, Severity::kWarning,
       "A condition token matches none of the contexts the contexts file declares."},
      {kOffEverywhere, Severity::kWarning, "A feature is off in every declared context."},
      {kShadowedRule, Severity::kWarning,
       "A config entry never decides: wherever it matches, an earlier entry already does."},
      {kRepeatedRule, Severity::kWarning, "A config entry repeats an earlier one."},
      {kUnexpandedEntity, Severity::kWarning, ostra::strict_rules::kUnexpandedEntity.summary},
      {kMisleadingName, Severity::kWarning,
       "A feature name with blank edges, an empty component, a '\\' for a '/' or a character "
       "that does not show, or a property name with blank edges or such a character: a host "
       "asking for the obvious name gets nothing."},
      {kLookAlikeCharacter, Severity::kWarning,
       "A name or token with a character that looks like an ASCII one and is not (a Cyrillic or "
       "Greek letter among Latin ones, a full-width digit)."},
      {kNotUtf8, Severity::kWarning,
       "The document is not in UTF-8, which the library reads it as without transcoding."},
      {kMergeConflict, Severity::kWarning, "A merge-conflict marker left in the document."},
      {kUnknownSuppression, Severity::kWarning,
       "A suppression comment with no directive it knows, or that names no rule."},
      {kUnusedSuppression, Severity::kWarning,
       "A suppression comment that silenced nothing (reported under --strict)."},
      {kUndeclaredPath, Severity::kError,
       "A host source asks for a feature path that no configuration declares and no built-in "
       "list holds, so it reads off.",
       "UndeclaredPath", "refs"},
      {kUnusedFeature, Severity::kWarning,
       "A declared feature that no host source names, by a literal or a generated name.",
       "UnusedFeature", "refs"},
      {kSameEverywhere, Severity::kWarning,
       "A feature whose answer is the same in every context of the contexts file: a candidate "
       "for removal.",
       "SameEverywhere", "refs"},
  };
  return kRules;
}

// By id: every finding a report prints asks for its rule.
const RuleInfo* FindRule(const std::string& id) {
  // Calling AllRules inside this initializer finishes the table before the index, so at exit the
  // index is destroyed first and its pointers never outlive what they point to.
  static const std::unordered_map<std::string, const RuleInfo*> kById = [] {
    std::unordered_map<std::string, const RuleInfo*> byId;
    // The loop variable must be a reference: with a copy, &rule would point to a local that is
    // gone after each pass. emplace keeps the first entry for an id, so a duplicate further down
    // would still be listed by AllRules but never found here.
    for (const RuleInfo& rule : AllRules()) byId.emplace(rule.id, &rule);
    return byId;
  }();
  // The match is exact and case-sensitive: "no-features" is found, "No-Features" is not.
  const auto found = kById.find(id);
  // An unknown id is an ordinary result, not an error, so a caller with an id from user input must
  // test for null.
  return found == kById.end() ? nullptr : found->second;
}

}  // namespace ostra_features
