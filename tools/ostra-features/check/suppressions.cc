#include "check/suppressions.h"

#include <algorithm>
#include <cstring>

#include "cli/suggestions.h"
#include "cli/text_output.h"

namespace ostra_features {
namespace {

constexpr char kBlanks[] = " \t\r\n";

unsigned LineAt(const std::string& text, std::size_t offset) {
  return PositionCounter(text).At(offset).line;
}

// One suppression comment.
struct Suppression {
  Position where;
  unsigned targetLine = 0;  // 0 for the whole file
  std::vector<std::string> rules;
  std::vector<bool> used;
  // What is wrong with the comment as a whole, or empty.
  std::string fault;
};

constexpr char kIgnore[] = "ignore";
constexpr char kIgnoreFile[] = "ignore-file";
// What ends the rule ids of a suppression; its reason follows.
constexpr char kReasonMark = ':';

std::vector<std::string> RuleIdsOf(const std::string& list) {
  std::vector<std::string> ids;
  std::size_t pos = 0;
  while ((pos = list.find_first_not_of(" \t\r\n,", pos)) != std::string::npos) {
    const std::size_t end = list.find_first_of(" \t\r\n,", pos);
    ids.push_back(list.substr(pos, end == std::string::npos ? std::string::npos : end - pos));
    pos = end;
  }
  return ids;
}

// The line that an "ignore" comment ending at `commentEnd` and starting at
// `commentStart` covers.
unsigned TargetLine(const std::string& text, std::size_t commentStart, std::size_t commentEnd) {
  const std::size_t lineStart = text.find_last_of("\r\n", commentStart);
  const std::size_t from = lineStart == std::string::npos ? 0 : lineStart + 1;
  const bool markupBefore = text.find_first_not_of(" \t", from) < commentStart;
  if (markupBefore) return LineAt(text, commentEnd);
  const std::size_t next = text.find_first_not_of(kBlanks, commentEnd + 3);
  return next == std::string::npos ? 0 : LineAt(text, next);
}

std::vector<std::string> AllRuleIds() {
  std::vector<std::string> ids;
  for (const RuleInfo& rule : AllRules()) ids.emplace_back(rule.id);
  return ids;
}

// What is wrong with a comment for the tool whose directive is `word`.
std::string DirectiveFault(const std::string& word) {
  if (word.empty()) {
    return std::string("the suppression comment gives no directive: it starts with '") + kIgnore +
           "' or '" + kIgnoreFile + "'";
  }
  const std::string nearest = NearestName(word, {kIgnore, kIgnoreFile});
  return "the suppression comment says '" + ShowName(word) + "', which is no directive" +
         (nearest.empty()
              ? std::string(" (the directives are '") + kIgnore + "' and '" + kIgnoreFile + "')"
              : " (did you mean '" + nearest + "'?)");
}

// One finding for the ids of `suppression` that name no rule, or none. A
// reason written without its mark reads as a run of such ids, so they are
// told together, with the mark.
void ReportUnknownIds(const Suppression& suppression, std::vector<Finding>& findings) {
  std::string named;
  std::size_t unknown = 0;
  bool anyUnlike = false;
  for (const std::string& id : suppression.rules) {
    if (FindRule(id) != nullptr) continue;
    const std::string nearest = NearestName(id, AllRuleIds());
    anyUnlike = anyUnlike || nearest.empty();
    named += std::string(unknown++ == 0 ? "" : ", ") + "'" + ShowName(id) + "'" +
             (nearest.empty() ? "" : " (did you mean '" + nearest + "'?)");
  }
  if (unknown == 0) return;
  std::string message = "the suppression names no rule " + named;
  if (unknown > 1 && anyUnlike) {
    message += std::string(": a reason follows the rule ids after a colon (ignore RULE") +
               kReasonMark + " REASON)";
  }
  findings.push_back({suppression.where, rules::kUnknownSuppression, "", message});
}

std::vector<Suppression> SuppressionsOf(const std::string& text) {
  static const char kOpen[] = "<!--";
  static const char kTool[] = "ostra-features:";
  std::vector<Suppression> suppressions;
  PositionCounter positions(text);
  std::size_t pos = 0;
  while ((pos = text.find(kOpen, pos)) != std::string::npos) {
    const std::size_t end = text.find("-->", pos + 4);
    if (end == std::string::npos) break;
    const std::size_t body = text.find_first_not_of(kBlanks, pos + 4);
    if (body < end && text.compare(body, std::strlen(kTool), kTool) == 0) {
      const std::string directive =
          text.substr(body + std::strlen(kTool), end - body - std::strlen(kTool));
      const std::vector<std::string> words =
          RuleIdsOf(directive.substr(0, directive.find(kReasonMark)));
      Suppression suppression;
      suppression.where = positions.At(pos);
      if (words.empty() || (words.front() != kIgnore && words.front() != kIgnoreFile)) {
        suppression.fault = DirectiveFault(words.empty() ? "" : words.front());
      } else {
        suppression.targetLine = words.front() == kIgnore ? TargetLine(text, pos, end) : 0;
        suppression.rules.assign(words.begin() + 1, words.end());
        suppression.used.assign(suppression.rules.size(), false);
        if (suppression.rules.empty()) {
          suppression.fault = "the suppression names no rule to ignore: the rule ids follow '" +
                              words.front() + "' (" + words.front() + " RULE[, RULE...]" +
                              kReasonMark + " REASON)";
        }
      }
      suppressions.push_back(std::move(suppression));
    }
    pos = end + 3;
  }
  return suppressions;
}

}  // namespace

void ApplySuppressions(const std::string& text, bool reportUnused, std::vector<Finding>& findings) {
  if (text.find("ostra-features:") == std::string::npos) return;
  std::vector<Suppression> suppressions = SuppressionsOf(text);
  if (suppressions.empty()) return;
  const auto silenced = [&](const Finding& finding) {
    if (FindRule(finding.rule) != nullptr && FindRule(finding.rule)->severity == Severity::kError) {
      return false;
    }
    bool any = false;
    for (Suppression& suppression : suppressions) {
      if (suppression.targetLine != 0 && suppression.targetLine != finding.position.line) continue;
      for (std::size_t i = 0; i < suppression.rules.size(); ++i) {
        if (suppression.rules[i] != finding.rule) continue;
        suppression.used[i] = true;
        any = true;
      }
    }
    return any;
  };
  findings.erase(std::remove_if(findings.begin(), findings.end(), silenced), findings.end());
  for (const Suppression& suppression : suppressions) {
    if (!suppression.fault.empty()) {
      findings.push_back({suppression.where, rules::kUnknownSuppression, "", suppression.fault});
    }
    ReportUnknownIds(suppression, findings);
    for (std::size_t i = 0; i < suppression.rules.size(); ++i) {
      const std::string& id = suppression.rules[i];
      if (FindRule(id) != nullptr && reportUnused && !suppression.used[i]) {
        findings.push_back({suppression.where, rules::kUnusedSuppression, "",
                            "the suppression of '" + id + "' silenced nothing" +
                                (suppression.targetLine == 0
                                     ? std::string(" in this file")
                                     : " at line " + std::to_string(suppression.targetLine))});
      }
    }
  }
}

}  // namespace ostra_features
