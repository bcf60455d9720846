// The rules that `ostra-features check` reports on, by id. One table, which
// the diagnostics, --ignore and the SARIF rule list all read.

#ifndef OSTRA_TOOLS_OSTRA_FEATURES_CHECK_DIAGNOSTICS_H_
#define OSTRA_TOOLS_OSTRA_FEATURES_CHECK_DIAGNOSTICS_H_

#include <string>
#include <vector>

namespace ostra_features {

namespace rules {
constexpr char kRejected[] = "rejected";
constexpr char kNotWellFormed[] = "not-well-formed";
constexpr char kEndTagMismatch[] = "end-tag-mismatch";
constexpr char kNoConfiguration[] = "no-configuration";
constexpr char kNoFeatures[] = "no-features";
constexpr char kIgnoredTopLevel[] = "ignored-top-level";
constexpr char kUnknownElement[] = "unknown-element";
constexpr char kMisplacedElement[] = "misplaced-element";
constexpr char kUnknownAttribute[] = "unknown-attribute";
constexpr char kRepeatedAttribute[] = "repeated-attribute";
constexpr char kIgnoredText[] = "ignored-text";
constexpr char kSecondContainer[] = "second-container";
constexpr char kEnabledNotOne[] = "enabled-not-one";
constexpr char kUnnamedFeature[] = "unnamed-feature";
constexpr char kUnnamedProperty[] = "unnamed-property";
constexpr char kRepeatedProperty[] = "repeated-property";
constexpr char kRepeatedPath[] = "repeated-path";
constexpr char kCaseOnlyDifference[] = "case-only-difference";
constexpr char kRuleNeverConsulted[] = "rule-never-consulted";
constexpr char kAlwaysOnFeature[] = "always-on-feature";
constexpr char kNoCondition[] = "no-condition";
constexpr char kMatchesEveryHost[] = "matches-every-host";
constexpr char kEmptyCondition[] = "empty-condition";
constexpr char kPlatformNeverMatches[] = "platform-never-matches";
constexpr char kTokenSeparator[] = "token-separator";
constexpr char kUnknownToken[] = "unknown-token";
constexpr char kOffEverywhere[] = "off-everywhere";
constexpr char kShadowedRule[] = "shadowed-rule";
constexpr char kRepeatedRule[] = "repeated-rule";
constexpr char kUnexpandedEntity[] = "unexpanded-entity";
constexpr char kMisleadingName[] = "misleading-name";
constexpr char kLookAlikeCharacter[] = "look-alike-character";
constexpr char kNotUtf8[] = "not-utf8";
constexpr char kMergeConflict[] = "merge-conflict";
constexpr char kUnknownSuppression[] = "unknown-suppression";
constexpr char kUnusedSuppression[] = "unused-suppression";
// Reported by refs, on the documents and the host sources together.
constexpr char kUndeclaredPath[] = "undeclared-path";
constexpr char kUnusedFeature[] = "unused-feature";
constexpr char kSameEverywhere[] = "same-everywhere";
}  // namespace rules

enum class Severity { kWarning, kError };

struct RuleInfo {
  const char* id;
  Severity severity;
  const char* summary;  // one sentence, as a rule list shows it
  // The rule's name for SARIF, which must differ from the id; null for the
  // id in Pascal case ("unknown-attribute" is "UnknownAttribute").
  const char* name = nullptr;
  // The command that reports it: "check" or "refs". Every command knows
  // every id, so a suppression for one is no unknown one to the other.
  const char* command = "check";
};

// Every rule, in the order the documentation lists them.
const std::vector<RuleInfo>& AllRules();

// The rule with `id`, or null.
const RuleInfo* FindRule(const std::string& id);

}  // namespace ostra_features

#endif  // OSTRA_TOOLS_OSTRA_FEATURES_CHECK_DIAGNOSTICS_H_
