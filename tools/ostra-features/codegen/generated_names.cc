#include "codegen/generated_names.h"

#include "cli/text_output.h"
#include "state/split_tokens.h"

namespace ostra_features {
namespace {

bool IsUpper(char c) { return c >= 'A' && c <= 'Z'; }
bool IsLower(char c) { return c >= 'a' && c <= 'z'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsSeparator(char c) { return c == ' ' || c == '-' || c == '_' || c == '.'; }

// Whether a new word starts at `text[i]` inside a run of letters and
// digits, `word` being the word so far. Digits stay with the word before
// them ("Level2Map": Level2, Map), and with the capitals after them when
// they start the word ("3DView": 3D, View).
bool StartsWord(const std::string& text, std::size_t i, const std::string& word) {
  const char before = text[i - 1];
  const char here = text[i];
  if (!IsUpper(here)) return false;
  if (IsLower(before)) return true;
  if (IsDigit(before)) return word.find_first_not_of("0123456789") != std::string::npos;
  // The last capital of a run, when a lower-case letter follows it.
  return IsUpper(before) && i + 1 < text.size() && IsLower(text[i + 1]);
}

char Upper(char c) { return IsLower(c) ? static_cast<char>(c - 'a' + 'A') : c; }

}  // namespace

std::vector<std::string> PathComponents(const std::string& path) {
  std::vector<std::string> components;
  ostra::SplitTokens(path, components, "/");
  return components;
}

ComponentWords WordsOf(const std::string& component) {
  ComponentWords result;
  std::string word;
  for (std::size_t i = 0; i < component.size(); ++i) {
    const char c = component[i];
    if (IsSeparator(c)) {
      if (!word.empty()) result.words.push_back(word);
      word.clear();
      continue;
    }
    if (!IsUpper(c) && !IsLower(c) && !IsDigit(c)) {
      // The character as a message shows it: one UTF-8 character, whole.
      std::size_t end = i + 1;
      while (end < component.size() &&
             (static_cast<unsigned char>(component[end]) & 0xC0) == 0x80) {
        ++end;
      }
      result.words.clear();
      result.problem =
          "its character " + Quoted(component.substr(i, end - i)) +
          " is not an ASCII letter, digit, or one of the separators ' ', '-', '_', '.'";
      return result;
    }
    if (!word.empty() && StartsWord(component, i, word)) {
      result.words.push_back(word);
      word.clear();
    }
    word += c;
  }
  if (!word.empty()) result.words.push_back(word);
  if (result.words.empty()) result.problem = "it holds no letter or digit";
  return result;
}

std::string PascalCase(const std::vector<std::string>& words) {
  std::string name;
  for (const std::string& word : words) {
    name += Upper(word.front());
    name.append(word, 1, std::string::npos);
  }
  return name;
}

std::string UpperSnakeCase(const std::vector<std::string>& words) {
  std::string name;
  for (const std::string& word : words) {
    if (!name.empty()) name += '_';
    for (const char c : word) name += Upper(c);
  }
  return name;
}

bool StartsWithDigit(const std::string& name) { return !name.empty() && IsDigit(name.front()); }

}  // namespace ostra_features
