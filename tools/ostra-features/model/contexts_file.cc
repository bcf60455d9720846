/*
 * Turns lists of platforms, languages and licensings into the host contexts that commands answer
 * for. The text of a contexts file is parsed line by line: each key selects one list, values in
 * another format's syntax are refused with a corrected line in the message, and the first bad line
 * ends the parse with an exception. ContextsToAnswer starts from those lists, puts command-line
 * lists in their place, drops repeats and crosses what is left. CombinationsOf crosses the
 * declared lists as they are, with options 0. The functions share no state; everything passes
 * through DeclaredContexts.
 */
#include "model/contexts_file.h"

#include <algorithm>
#include <cstddef>
#include <map>
#include <unordered_set>
#include <utility>

#include "cli/input.h"
#include "cli/trimmed.h"

namespace ostra_features {
namespace {

// Blank items are dropped from a file's lists, so this is how a file names the empty string: "pro,
// '', home" holds three values, "pro,, home" only two.
constexpr char kEmptyValue[] = "''";

// The values of one list, trimmed; '' is the empty string.
std::vector<std::string> ContextValues(const std::string& text) {
  std::vector<std::string> values;
  for (const std::string& item : SplitCommaList(text)) {
    const std::string value = Trimmed(item);
    if (value.empty()) continue;
    values.push_back(value == kEmptyValue ? std::string() : value);
  }
  return values;
}

// The syntax of another format the values were written in (quoted
// strings, a bracketed array, ';' between values), or null. Each of them
// would otherwise declare hosts nobody ships: '"win64"' with its quotes.
const char* ForeignSyntax(const std::string& values) {
  const std::string trimmed = Trimmed(values);
  // Only the two ends of the whole text are tested for brackets, so a bracket inside a value
  // passes. The first syntax found is the one reported, but Rewritten corrects all three kinds at
  // once.
  if (!trimmed.empty() && (trimmed.front() == '[' || trimmed.back() == ']')) {
    return "a list is written without brackets";
  }
  if (values.find(';') != std::string::npos) return "values are separated by commas";
  for (const std::string& item : SplitCommaList(values)) {
    const std::string value = Trimmed(item);
    // Both tests must come before the quote test. '' itself starts with a quote, and for an empty
    // item find_last_of returns npos while size() - 1 wraps to the same number, so a stray comma
    // would be reported as a quoted value.
    if (value == kEmptyValue || value.empty()) continue;
    // A quote at either end is enough to refuse the value; one in the middle is left alone.
    if (value.find_first_of("\"'") == 0 || value.find_last_of("\"'") == value.size() - 1) {
      return "values are written without quotes";
    }
  }
  return nullptr;
}

// `values` as this file writes them: no quotes or brackets, commas.
std::string Rewritten(const std::string& values) {
  std::string text = Trimmed(values);
  // For example ["win32"; "win64"] loses its brackets, then its ';' becomes a comma, then each
  // item loses its quotes, which leaves: win32, win64.
  if (!text.empty() && text.front() == '[') text.erase(0, 1);
  if (!text.empty() && text.back() == ']') text.pop_back();
  std::replace(text.begin(), text.end(), ';', ',');
  std::string rewritten;
  for (const std::string& item : SplitCommaList(text)) {
    std::string value = Trimmed(item);
    // Only a matching pair is removed, so a value with a quote at one end keeps it in the
    // suggested line. The size test stops a lone quote character from counting as both ends of a
    // pair.
    if (value != kEmptyValue && value.size() >= 2 &&
        (value.front() == '"' || value.front() == '\'') && value.back() == value.front()) {
      // A pair with nothing between it means the empty string, which has to be written as '' or
      // the next test would drop it from the suggestion.
      value = value.size() == 2 ? kEmptyValue : value.substr(1, value.size() - 2);
    }
    if (value.empty()) continue;
    rewritten += (rewritten.empty() ? "" : ", ") + value;
  }
  return rewritten;
}

// The pointer leads into `contexts` and is good only while that object lives. Both spellings of
// licensings give the same pointer, which ParseContexts relies on to notice a repeat.
std::vector<std::string>* ListNamed(DeclaredContexts& contexts, const std::string& key) {
  if (key == "platforms") return &contexts.platforms;
  if (key == "languages") return &contexts.languages;
  if (key == "licensings" || key == "licensing") return &contexts.licensings;
  return nullptr;
}

// The list option `name` (or its alias), or null when neither is given.
const std::string* ListOption(const ParsedArguments& parsed, const char* name, const char* alias) {
  // The name is tried before the alias, so it wins when both are given.
  for (const char* option : {name, alias}) {
    if (option == nullptr) continue;
    const auto found = parsed.values.find(option);
    if (found != parsed.values.end()) return &found->second;
  }
  return nullptr;
}

// Drops the values `list` gives again, keeping the first of each: a value
// named twice is one context, not two that always answer alike.
void DropRepeats(std::vector<std::string>& list) {
  std::unordered_set<std::string> seen;
  std::vector<std::string> kept;
  for (std::string& value : list) {
    // insert copies the value into `seen` before the move empties it; the two steps cannot change
    // places.
    if (seen.insert(value).second) kept.push_back(std::move(value));
  }
  list = std::move(kept);
}

}  // namespace

DeclaredContexts ParseContexts(const std::string& text, const std::string& source) {
  DeclaredContexts contexts;
  // Keyed by the list and not by the key's text, so "licensing" after "licensings" counts as the
  // same list given again.
  std::map<const std::vector<std::string>*, unsigned> linesGiven;
  unsigned lineNumber = 0;
  // A byte-order mark, which editors on Windows write, is no part of the
  // first key.
  static const char kByteOrderMark[] = "\xEF\xBB\xBF";
  std::size_t begin = text.compare(0, 3, kByteOrderMark) == 0 ? 3 : 0;
  while (begin < text.size()) {
    std::size_t end = text.find('\n', begin);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(begin, end - begin);
    // On a last line without a newline this steps past the end of the text, which ends the loop.
    begin = end + 1;
    ++lineNumber;
    // The cut is made at the first '#' wherever it stands, quotes included, so no value can
    // contain one. Lines left empty were already counted, which keeps the numbers in errors equal
    // to those in the file.
    line = Trimmed(line.substr(0, line.find('#')));
    if (line.empty()) continue;
    const std::size_t equals = line.find('=');
    if (equals == std::string::npos) {
      throw ContextsFileError{source, lineNumber, "expected 'KEY = VALUE, VALUE'"};
    }
    const std::string key = Trimmed(line.substr(0, equals));
    std::vector<std::string>* list = ListNamed(contexts, key);
    if (list == nullptr) {
      throw ContextsFileError{
          source, lineNumber,
          "unknown key '" + key + "': the keys are platforms, languages and licensings"};
    }
    // A list given twice would have its first values dropped unseen.
    const auto first = linesGiven.emplace(list, lineNumber);
    if (!first.second) {
      throw ContextsFileError{source, lineNumber,
                              "'" + key + "' is given again (first at line " +
                                  std::to_string(first.first->second) + "): give each list once"};
    }
    // With nothing after '=' this is the empty text, and the list ends up empty, just as if the
    // key were absent. Only the first '=' divides the line, so a value may contain others.
    const std::string values = line.substr(equals + 1);
    if (const char* syntax = ForeignSyntax(values)) {
      throw ContextsFileError{source, lineNumber,
                              std::string(syntax) + ": " + key + " = " + Rewritten(values)};
    }
    *list = ContextValues(values);
  }
  return contexts;
}

// The result refers into `contexts`, which must outlive it. kLicensing leaves the switch for the
// last return, so every path returns a list.
const std::vector<std::string>& DeclaredValues(const DeclaredContexts& contexts,
                                               ostra::ConditionList kind) {
  switch (kind) {
    case ostra::ConditionList::kPlatform:
      return contexts.platforms;
    case ostra::ConditionList::kLanguage:
      return contexts.languages;
    case ostra::ConditionList::kLicensing:
      break;
  }
  return contexts.licensings;
}

std::vector<HostContext> CombinationsOf(const DeclaredContexts& declared) {
  // One empty string stands in for a list that is not given; looping over the empty list itself
  // would yield no contexts at all.
  const std::vector<std::string> empty{""};
  const auto orEmpty =
      [&](const std::vector<std::string>& list) -> const std::vector<std::string>& {
    return list.empty() ? empty : list;
  };
  std::vector<HostContext> contexts;
  // Licensing varies fastest: 3 platforms, 2 languages and 2 licensings give 12 contexts, the
  // first two differing only in licensing. Repeated values are not removed here.
  for (const std::string& platform : orEmpty(declared.platforms)) {
    for (const std::string& language : orEmpty(declared.languages)) {
      for (const std::string& licensing : orEmpty(declared.licensings)) {
        contexts.push_back({platform, language, licensing, 0});
      }
    }
  }
  return contexts;
}

DeclaredContexts ReadContextsFile(const std::string& path) {
  return ParseContexts(ReadWholeInput(path), path == kStdinArgument ? kStdinName : path);
}

KnownOptions ContextListOptions() {
  KnownOptions known;
  // These names have to agree with the ones ContextsToAnswer looks up, the alias "licensing"
  // included.
  known.withValue = {"contexts", "platforms", "languages", "licensings", "licensing", "options"};
  return known;
}

std::vector<HostContext> ContextsToAnswer(const ParsedArguments& parsed) {
  DeclaredContexts lists;
  const auto file = parsed.values.find("contexts");
  // The file is read first because an option replaces its whole list and adds nothing to it: win32
  // and win64 in the file with --platforms mac64 leaves mac64 alone.
  if (file != parsed.values.end()) lists = ReadContextsFile(file->second);
  // A list given on the command line is taken as written: "a,,b" holds
  // the empty string.
  if (const std::string* given = ListOption(parsed, "platforms", nullptr)) {
    lists.platforms = SplitCommaList(*given);
  }
  if (const std::string* given = ListOption(parsed, "languages", nullptr)) {
    lists.languages = SplitCommaList(*given);
  }
  if (const std::string* given = ListOption(parsed, "licensings", "licensing")) {
    lists.licensings = SplitCommaList(*given);
  }
  for (std::vector<std::string>* list : {&lists.platforms, &lists.languages, &lists.licensings}) {
    DropRepeats(*list);
    // Guarantees at least one turn of each loop below, so the result is never empty.
    if (list->empty()) list->push_back("");
  }
  const auto options = parsed.values.find("options");
  // The same option bits go into every context; they are not a dimension of the combinations.
  const int bits = options == parsed.values.end() ? 0 : ParseOptionBits(options->second);
  std::vector<HostContext> contexts;
  for (const std::string& platform : lists.platforms) {
    for (const std::string& language : lists.languages) {
      for (const std::string& licensing : lists.licensings) {
        contexts.push_back({platform, language, licensing, bits});
      }
    }
  }
  return contexts;
}

}  // namespace ostra_features
