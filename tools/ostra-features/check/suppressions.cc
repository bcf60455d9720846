#include "check/suppressions.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include <boost/algorithm/string/predicate.hpp>

#include "cli/text_output.h"

namespace ostra_features {
namespace {

constexpr char kBlanks[] = " \t\r\n";

// The lines of `text`, without their line breaks.
std::vector<std::string> LinesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t begin = 0;
  while (begin <= text.size()) {
    const std::size_t end = NextLineBreak(text, begin, text.size());
    lines.push_back(text.substr(begin, end - begin));
    begin = end + 1;
  }
  return lines;
}

unsigned LineAt(const std::string& text, std::size_t offset) {
  return PositionCounter(text).At(offset).line;
}

// "UTF-32" or "UTF-16" for a document in either, by its byte-order mark
// or by the zero bytes around its first '<'; empty otherwise. UTF-32 is
// asked first: its little-endian mark begins with UTF-16's.
std::string WideEncoding(const std::string& text) {
  using boost::algorithm::starts_with;
  if (starts_with(text, std::string("\xFF\xFE\0\0", 4)) ||
      starts_with(text, std::string("\0\0\xFE\xFF", 4)) ||
      starts_with(text, std::string("<\0\0\0", 4)) ||
      starts_with(text, std::string("\0\0\0<", 4))) {
    return "UTF-32";
  }
  if (starts_with(text, "\xFE\xFF") || starts_with(text, "\xFF\xFE")) return "UTF-16";
  if (text.size() >= 2 &&
      ((text[0] == '<' && text[1] == '\0') || (text[0] == '\0' && text[1] == '<'))) {
    return "UTF-16";
  }
  return "";
}

// The encoding the XML declaration names, or empty.
std::string DeclaredEncoding(const std::string& text) {
  std::size_t start = boost::algorithm::starts_with(text, "\xEF\xBB\xBF") ? 3 : 0;
  if (text.compare(start, 5, "<?xml") != 0) return "";
  const std::size_t end = text.find("?>", start);
  const std::string declaration = text.substr(start, end == std::string::npos ? 200 : end - start);
  const std::size_t key = declaration.find("encoding");
  if (key == std::string::npos) return "";
  const std::size_t quote = declaration.find_first_of("'\"", key);
  if (quote == std::string::npos) return "";
  const std::size_t close = declaration.find(declaration[quote], quote + 1);
  if (close == std::string::npos) return "";
  return declaration.substr(quote + 1, close - quote - 1);
}

bool NamesUtf8(const std::string& encoding) {
  for (const char* name : {"UTF-8", "UTF8", "US-ASCII", "ASCII"}) {
    if (boost::algorithm::iequals(encoding, name)) return true;
  }
  return false;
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

std::vector<Finding> EncodingFindings(const std::string& text) {
  const std::string wide = WideEncoding(text);
  if (!wide.empty()) {
    return {{Position{1, 1}, rules::kNotUtf8, "",
             "the document is in " + wide +
                 ", but the library reads every document as UTF-8 and transcodes nothing: save "
                 "it as UTF-8"}};
  }
  const std::string encoding = DeclaredEncoding(text);
  if (encoding.empty() || NamesUtf8(encoding)) return {};
  return {{Position{1, 1}, rules::kNotUtf8, "",
           "the XML declaration names the encoding '" + ShowName(encoding) +
               "', but the library reads every document as UTF-8 and transcodes nothing: a name "
               "or value with a character outside ASCII reaches a host as other bytes (save the "
               "document as UTF-8 and declare encoding=\"UTF-8\")"}};
}

std::vector<Finding> MergeConflictFindings(const std::string& text) {
  std::vector<Finding> findings;
  static const char* const kMarkers[] = {"<<<<<<<", "|||||||", "=======", ">>>>>>>"};
  if (std::none_of(std::begin(kMarkers), std::end(kMarkers),
                   [&](const char* marker) { return text.find(marker) != std::string::npos; })) {
    return findings;
  }
  const std::vector<std::string> lines = LinesOf(text);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    for (const char* marker : kMarkers) {
      if (line.compare(0, 7, marker) != 0) continue;
      if (line.size() > 7 && std::strchr(" \t\r", line[7]) == nullptr) continue;
      findings.push_back({Position{static_cast<unsigned>(i + 1), 1}, rules::kMergeConflict, "",
                          std::string("merge-conflict marker '") + marker +
                              "': the document holds both sides of an unresolved merge"});
    }
  }
  return findings;
}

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
