#include "check/suppressions.h"

#include <algorithm>
#include <cstring>

#include "cli/suggestions.h"
#include "cli/text_output.h"

namespace ostra_features {
namespace {

constexpr char kBlanks[] = " \t\r\n";

// One suppression comment.
struct Suppression {
  Position where;
  bool wholeFile = false;  // "ignore-file"
  // The line an "ignore" covers (0 when none follows it), and whether the
  // next comment for the tool stands between, covering it in its place.
  unsigned coveredLine = 0;
  bool stacked = false;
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

constexpr char kOpen[] = "<!--";
constexpr char kClose[] = "-->";
constexpr char kTool[] = "ostra-features:";

// Where the text of a comment for the tool that opens at `pos` starts, or
// npos when no such comment opens there.
std::size_t ToolCommentBody(const std::string& text, std::size_t pos) {
  if (text.compare(pos, std::strlen(kOpen), kOpen) != 0) return std::string::npos;
  const std::size_t body = text.find_first_not_of(kBlanks, pos + std::strlen(kOpen));
  if (body == std::string::npos || text.compare(body, std::strlen(kTool), kTool) != 0) {
    return std::string::npos;
  }
  return body;
}

// Where the line that an "ignore" comment starting at `commentStart` and
// ending at `commentEnd` covers is: the comment's own line when markup
// stands before it there, else the next text that is not blank; npos for
// none. Sets `stacked` when that text is another comment for the tool,
// which covers the same line (each comment of a stack gives its own
// reason).
std::size_t CoveredOffset(const std::string& text, std::size_t commentStart, std::size_t commentEnd,
                          bool& stacked) {
  const std::size_t lineStart = text.find_last_of("\r\n", commentStart);
  const std::size_t from = lineStart == std::string::npos ? 0 : lineStart + 1;
  const bool markupBefore = text.find_first_not_of(" \t", from) < commentStart;
  stacked = false;
  if (markupBefore) return commentEnd;
  const std::size_t next = text.find_first_not_of(kBlanks, commentEnd + std::strlen(kClose));
  stacked = next != std::string::npos && ToolCommentBody(text, next) != std::string::npos;
  return next;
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
  std::vector<Suppression> suppressions;
  PositionCounter positions(text);
  std::size_t pos = 0;
  while ((pos = text.find(kOpen, pos)) != std::string::npos) {
    const std::size_t end = text.find(kClose, pos + std::strlen(kOpen));
    if (end == std::string::npos) break;
    const std::size_t body = ToolCommentBody(text, pos);
    if (body < end) {
      const std::string directive =
          text.substr(body + std::strlen(kTool), end - body - std::strlen(kTool));
      const std::vector<std::string> words =
          RuleIdsOf(directive.substr(0, directive.find(kReasonMark)));
      Suppression suppression;
      // Each comment's covered text lies between it and the next comment,
      // so one counter walks the document once for all of them.
      suppression.where = positions.At(pos);
      const std::size_t covered = CoveredOffset(text, pos, end, suppression.stacked);
      if (covered != std::string::npos) suppression.coveredLine = positions.At(covered).line;
      if (words.empty() || (words.front() != kIgnore && words.front() != kIgnoreFile)) {
        suppression.fault = DirectiveFault(words.empty() ? "" : words.front());
      } else {
        suppression.wholeFile = words.front() == kIgnoreFile;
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
    pos = end + std::strlen(kClose);
  }
  for (std::size_t i = suppressions.size(); i-- > 1;) {
    if (suppressions[i - 1].stacked) suppressions[i - 1].coveredLine = suppressions[i].coveredLine;
  }
  return suppressions;
}

// Where a suppression that silenced nothing looked, for its report.
std::string WhereItLooked(const Suppression& suppression) {
  if (suppression.wholeFile) return " in this file";
  if (suppression.coveredLine == 0) return ": no line follows it";
  return " at line " + std::to_string(suppression.coveredLine);
}

}  // namespace

void ApplySuppressions(const std::string& text, bool reportUnused, std::vector<Finding>& findings,
                       const char* command) {
  if (text.find("ostra-features:") == std::string::npos) return;
  std::vector<Suppression> suppressions = SuppressionsOf(text);
  if (suppressions.empty()) return;
  const auto silenced = [&](const Finding& finding) {
    if (FindRule(finding.rule) != nullptr && FindRule(finding.rule)->severity == Severity::kError) {
      return false;
    }
    bool any = false;
    for (Suppression& suppression : suppressions) {
      const bool covers =
          suppression.wholeFile ||
          (suppression.coveredLine != 0 && suppression.coveredLine == finding.position.line);
      if (!covers) continue;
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
      const RuleInfo* rule = FindRule(id);
      if (rule != nullptr && std::strcmp(rule->command, command) == 0 && reportUnused &&
          !suppression.used[i]) {
        findings.push_back(
            {suppression.where, rules::kUnusedSuppression, "",
             "the suppression of '" + id + "' silenced nothing" + WhereItLooked(suppression)});
      }
    }
  }
}

}  // namespace ostra_features
