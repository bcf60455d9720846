#include "model/contexts_file.h"

#include <cstddef>
#include <unordered_set>
#include <utility>

#include "cli/input.h"

namespace ostra_features {
namespace {

constexpr char kBlanks[] = " \t\r";
constexpr char kEmptyValue[] = "''";

std::string Trimmed(const std::string& text) {
  const std::size_t begin = text.find_first_not_of(kBlanks);
  if (begin == std::string::npos) return "";
  return text.substr(begin, text.find_last_not_of(kBlanks) - begin + 1);
}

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

std::vector<std::string>* ListNamed(DeclaredContexts& contexts, const std::string& key) {
  if (key == "platforms") return &contexts.platforms;
  if (key == "languages") return &contexts.languages;
  if (key == "licensings" || key == "licensing") return &contexts.licensings;
  return nullptr;
}

// The list option `name` (or its alias), or null when neither is given.
const std::string* ListOption(const ParsedArguments& parsed, const char* name, const char* alias) {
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
    if (seen.insert(value).second) kept.push_back(std::move(value));
  }
  list = std::move(kept);
}

}  // namespace

DeclaredContexts ParseContexts(const std::string& text, const std::string& source) {
  DeclaredContexts contexts;
  unsigned lineNumber = 0;
  // A byte-order mark, which editors on Windows write, is no part of the
  // first key.
  static const char kByteOrderMark[] = "\xEF\xBB\xBF";
  std::size_t begin = text.compare(0, 3, kByteOrderMark) == 0 ? 3 : 0;
  while (begin < text.size()) {
    std::size_t end = text.find('\n', begin);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(begin, end - begin);
    begin = end + 1;
    ++lineNumber;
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
    *list = ContextValues(line.substr(equals + 1));
  }
  return contexts;
}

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

DeclaredContexts ReadContextsFile(const std::string& path) {
  return ParseContexts(ReadWholeInput(path), path == kStdinArgument ? kStdinName : path);
}

KnownOptions ContextListOptions() {
  KnownOptions known;
  known.withValue = {"contexts", "platforms", "languages", "licensings", "licensing", "options"};
  return known;
}

std::vector<HostContext> ContextsToAnswer(const ParsedArguments& parsed) {
  DeclaredContexts lists;
  const auto file = parsed.values.find("contexts");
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
    if (list->empty()) list->push_back("");
  }
  const auto options = parsed.values.find("options");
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
