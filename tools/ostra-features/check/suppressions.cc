#include "check/suppressions.h"

#include <algorithm>
#include <cstring>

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
    std::size_t end = text.find('\n', begin);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(begin, end - begin));
    begin = end + 1;
  }
  return lines;
}

unsigned LineAt(const std::string& text, std::size_t offset) {
  return 1 + static_cast<unsigned>(std::count(text.begin(), text.begin() + offset, '\n'));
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
  if (markupBefore) return LineAt(text, commentEnd);
  const std::size_t next = text.find_first_not_of(kBlanks, commentEnd + 3);
  return next == std::string::npos ? 0 : LineAt(text, next);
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
  if (text.find("=======") == std::string::npos && text.find("<<<<<<<") == std::string::npos) {
    return findings;
  }
  const std::vector<std::string> lines = LinesOf(text);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    for (const char* marker : {"<<<<<<<", "|||||||", "=======", ">>>>>>>"}) {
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
    for (std::size_t i = 0; i < suppression.rules.size(); ++i) {
      const std::string& id = suppression.rules[i];
      if (FindRule(id) == nullptr) {
        const std::string nearest = NearestName(id, AllRuleIds());
        findings.push_back({suppression.where, rules::kUnknownSuppression, "",
                            "the suppression names no rule '" + ShowName(id) + "'" +
                                (nearest.empty() ? "" : " (did you mean '" + nearest + "'?)")});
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
