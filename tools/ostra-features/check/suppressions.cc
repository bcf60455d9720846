#include "check/suppressions.h"

#include <algorithm>
#include <cstring>

#include "cli/suggestions.h"
#include "cli/text_output.h"
#include "config/document_scanner.h"

namespace ostra_features {
namespace {

constexpr char kBlanks[] = " \t\r\n";

// One suppression comment.
struct Suppression {
  Position where;
  unsigned targetLine = 0;  // 0 for the whole file
  std::vector<std::string> rules;
  std::vector<bool> used;
};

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
  const std::size_t lineStart = text.rfind('\n', commentStart);
  const std::size_t from = lineStart == std::string::npos ? 0 : lineStart + 1;
  const bool markupBefore = text.find_first_not_of(" \t", from) < commentStart;
  if (markupBefore) return static_cast<unsigned>(ostra::LineAt(text, commentEnd));
  const std::size_t next = text.find_first_not_of(kBlanks, commentEnd + 3);
  return next == std::string::npos ? 0 : static_cast<unsigned>(ostra::LineAt(text, next));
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
      std::vector<std::string> words = RuleIdsOf(directive);
      if (!words.empty() && (words.front() == "ignore" || words.front() == "ignore-file")) {
        Suppression suppression;
        suppression.where = positions.At(pos);
        suppression.targetLine = words.front() == "ignore" ? TargetLine(text, pos, end) : 0;
        suppression.rules.assign(words.begin() + 1, words.end());
        suppression.used.assign(suppression.rules.size(), false);
        suppressions.push_back(std::move(suppression));
      }
    }
    pos = end + 3;
  }
  return suppressions;
}

std::vector<std::string> AllRuleIds() {
  std::vector<std::string> ids;
  for (const RuleInfo& rule : AllRules()) ids.emplace_back(rule.id);
  return ids;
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
    for (std::size_t i = 0; i < suppression.rules.size(); ++i) {
      const std::string& id = suppression.rules[i];
      if (FindRule(id) == nullptr) {
        findings.push_back({suppression.where, rules::kUnknownSuppression, "",
                            "the suppression names no rule '" + ShowName(id) + "'" +
                                DidYouMean(id, AllRuleIds())});
      } else if (reportUnused && !suppression.used[i]) {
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
