/*
 * Finds the project file that goes with a document and turns its "key = value" lines into
 * ProjectSettings. FindProjectFile climbs from the document's folder and gives a path or an empty
 * string; ReadProjectFile loads that path and hands the text to ParseProjectFile. There each line
 * is trimmed, split at its first '=' and checked against Keys, then ReadKey picks the ValueReader
 * call that fits the key and stores the result. The first bad line throws ContextsFileError with
 * the source and line number, so a caller gets complete settings or none.
 */
#include "model/project_file.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "check/diagnostics.h"
#include "check/lint.h"
#include "cli/input.h"

namespace ostra_features {
namespace {

namespace fs = std::filesystem;

constexpr char kBlanks[] = " \t\r";

std::string Trimmed(const std::string& text) {
  const std::size_t begin = text.find_first_not_of(kBlanks);
  if (begin == std::string::npos) return "";
  // Some non-blank character exists here, so the second search succeeds too: "  a b\r" has begin 2
  // and last 4, which keeps 3 characters, "a b".
  return text.substr(begin, text.find_last_not_of(kBlanks) - begin + 1);
}

// Reads one value of a line: a string, an array of strings, a boolean or a
// count, with what follows it (a comment) left over.
class ValueReader {
 public:
  ValueReader(const std::string& text, const std::string& source, unsigned line)
      : text_(text), source_(source), line_(line) {}

  std::string String() {
    Skip();
    if (pos_ >= text_.size() || (text_[pos_] != '"' && text_[pos_] != '\'')) {
      Fail("expected a quoted string");
    }
    const char quote = text_[pos_++];
    std::string value;
    while (pos_ < text_.size() && text_[pos_] != quote) {
      // In double quotes a backslash is dropped and the next character taken as it stands, so \"
      // does not close the string and \n gives a plain n. Single-quoted text keeps its
      // backslashes.
      if (quote == '"' && text_[pos_] == '\\' && pos_ + 1 < text_.size()) ++pos_;
      value += text_[pos_++];
    }
    if (pos_ >= text_.size()) Fail("the string is not closed");
    ++pos_;
    return value;
  }

  std::vector<std::string> Strings() {
    Skip();
    if (pos_ >= text_.size() || text_[pos_] != '[') Fail("expected an array of strings [...]");
    ++pos_;
    std::vector<std::string> values;
    for (;;) {
      Skip();
      // Testing for ']' before reading a string allows both an empty array and a comma after the
      // last item.
      if (pos_ < text_.size() && text_[pos_] == ']') break;
      values.push_back(String());
      Skip();
      if (pos_ < text_.size() && text_[pos_] == ',') {
        ++pos_;
        continue;
      }
      if (pos_ < text_.size() && text_[pos_] == ']') break;
      Fail("expected ',' or ']' in the array");
    }
    ++pos_;
    return values;
  }

  bool Boolean() {
    const std::string word = Word();
    if (word == "true") return true;
    if (word == "false") return false;
    Fail("expected true or false, not '" + word + "'");
    return false;
  }

  long Count() {
    const std::string word = Word();
    // Nine digits at most keep the value at or below 999999999, which fits even a 32-bit long, so
    // std::stol cannot overflow. A sign is refused as a non-digit.
    if (word.empty() || word.size() > 9 ||
        word.find_first_not_of("0123456789") != std::string::npos) {
      Fail("expected a count of 0 or more, not '" + word + "'");
    }
    return std::stol(word);
  }

  // Nothing but blanks and a comment may follow the value.
  void End() {
    Skip();
    if (pos_ < text_.size() && text_[pos_] != '#') Fail("unexpected text after the value");
  }

 private:
  void Skip() {
    while (pos_ < text_.size() &&
           (text_[pos_] == ' ' || text_[pos_] == '\t' || text_[pos_] == '\r')) {
      ++pos_;
    }
  }
  std::string Word() {
    Skip();
    const std::size_t begin = pos_;
    // A word also ends at '#', so "true# note" reads as "true" and leaves the comment for End.
    while (pos_ < text_.size() && std::string(" \t\r#").find(text_[pos_]) == std::string::npos) {
      ++pos_;
    }
    return text_.substr(begin, pos_ - begin);
  }
  [[noreturn]] void Fail(const std::string& message) const {
    throw ContextsFileError{source_, line_, message};
  }

  // Both are references, so the text and source given to the constructor must outlive the reader.
  const std::string& text_;
  const std::string& source_;
  unsigned line_;
  std::size_t pos_ = 0;
};

// Each name here needs its own branch in ReadKey, except "max-warnings", which its last else
// handles.
const std::vector<std::string>& Keys() {
  static const std::vector<std::string> kKeys = {"contexts",   "platforms",   "languages",
                                                 "licensings", "ignore",      "strict",
                                                 "quiet",      "max-warnings"};
  return kKeys;
}

void ReadKey(const std::string& key, ValueReader& value, const std::string& source, unsigned line,
             ProjectSettings& settings) {
  if (key == "contexts") {
    const fs::path file = value.String();
    // A relative path is taken from the project file's folder, not the working directory: "hosts"
    // named in "cfg/p" becomes "cfg/hosts".
    settings.contextsFile =
        file.is_absolute() ? file.string() : (fs::path(source).parent_path() / file).string();
  } else if (key == "platforms" || key == "languages" || key == "licensings") {
    std::vector<std::string>& list = key == "platforms"   ? settings.contexts.platforms
                                     : key == "languages" ? settings.contexts.languages
                                                          : settings.contexts.licensings;
    // A repeated key replaces the earlier list, while repeated "ignore" lines add up. Even an
    // empty array sets hasContexts.
    list = value.Strings();
    settings.hasContexts = true;
  } else if (key == "ignore") {
    for (const std::string& rule : value.Strings()) {
      if (FindRule(rule) == nullptr) {
        std::vector<std::string> ids;
        for (const RuleInfo& info : AllRules()) ids.emplace_back(info.id);
        const std::string nearest = NearestName(rule, ids);
        throw ContextsFileError{source, line,
                                "no rule '" + rule + "'" +
                                    (nearest.empty() ? "" : " (did you mean '" + nearest + "'?)")};
      }
      settings.ignore.push_back(rule);
    }
  } else if (key == "strict") {
    settings.strict = value.Boolean();
  } else if (key == "quiet") {
    settings.quiet = value.Boolean();
  } else {
    settings.maxWarnings = value.Count();
  }
  value.End();
}

}  // namespace

ProjectSettings ParseProjectFile(const std::string& text, const std::string& source) {
  ProjectSettings settings;
  settings.source = source;
  unsigned lineNumber = 0;
  // Skips a UTF-8 byte order mark, which would otherwise become part of the first key.
  std::size_t begin = text.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
  while (begin < text.size()) {
    std::size_t end = text.find('\n', begin);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(begin, end - begin);
    // On a last line without a newline, this puts begin past the size and ends the loop.
    begin = end + 1;
    // Counted before blank and comment lines are skipped, so messages give the line's real place
    // in the file.
    ++lineNumber;
    const std::string trimmed = Trimmed(line);
    if (trimmed.empty() || trimmed[0] == '#') continue;
    const std::size_t equals = trimmed.find('=');
    if (equals == std::string::npos) {
      throw ContextsFileError{source, lineNumber, "expected 'key = value'"};
    }
    std::string key = Trimmed(trimmed.substr(0, equals));
    // The size test keeps a lone quote from counting as both the opening and the closing one.
    if (key.size() >= 2 && key.front() == '"' && key.back() == '"') {
      key = key.substr(1, key.size() - 2);
    }
    if (std::find(Keys().begin(), Keys().end(), key) == Keys().end()) {
      const std::string nearest = NearestName(key, Keys());
      throw ContextsFileError{source, lineNumber,
                              "unknown key '" + key + "'" +
                                  (nearest.empty() ? "" : " (did you mean '" + nearest + "'?)")};
    }
    const std::string rest = trimmed.substr(equals + 1);
    ValueReader value(rest, source, lineNumber);
    ReadKey(key, value, source, lineNumber, settings);
  }
  return settings;
}

std::string FindProjectFile(const std::string& documentPath) {
  std::error_code error;
  // The path is found relative to where the document was named, so that
  // messages show it as the user would write it; the absolute folder tells
  // where to stop.
  fs::path relative = fs::path(documentPath).parent_path();
  if (relative.empty()) relative = ".";
  fs::path folder = fs::absolute(relative, error).lexically_normal();
  if (error) return "";
  for (;;) {
    const fs::path candidate = relative / kProjectFileName;
    // Tested before the stop conditions, so a file lying beside ".git" is still found. Normalizing
    // turns "sub/../name" into "name".
    if (fs::is_regular_file(candidate, error)) return candidate.lexically_normal().string();
    // A ".git" of any type counts, file or folder. The other two tests end the climb at the
    // filesystem root, where parent_path() returns the same path.
    if (fs::exists(folder / ".git", error) || folder.parent_path() == folder ||
        !folder.has_relative_path()) {
      return "";
    }
    folder = folder.parent_path();
    relative /= "..";
  }
}

ProjectSettings ReadProjectFile(const std::string& path) {
  return ParseProjectFile(ReadWholeInput(path), path);
}

}  // namespace ostra_features
