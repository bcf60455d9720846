// The names that generated source gives feature paths: each component of a
// path cut into words, and the words joined in the case a language's
// constants use. The same component always gives the same name, and a
// component whose name would not say what it stands for gives none.

#ifndef OSTRA_TOOLS_OSTRA_FEATURES_CODEGEN_GENERATED_NAMES_H_
#define OSTRA_TOOLS_OSTRA_FEATURES_CODEGEN_GENERATED_NAMES_H_

#include <string>
#include <vector>

namespace ostra_features {

// The components of `path` as the library's queries find its ancestors:
// the non-empty pieces between '/' characters.
std::vector<std::string> PathComponents(const std::string& path);

// A component cut into words, or why it cannot become a name.
struct ComponentWords {
  std::vector<std::string> words;
  std::string problem;  // empty when `words` is the name
};

// The words of `component`: runs of ASCII letters and digits, cut at ' ',
// '-', '_' and '.', where a lower-case letter or a digit meets an
// upper-case one ("QuickSearch": Quick, Search), and before the last
// capital of a run of capitals that a lower-case letter follows
// ("HTTPServer": HTTP, Server). Any other character (a letter outside
// ASCII, '+', '&', ...) would be dropped from the name or changed, so the
// component gets no name and `problem` says which character stops it.
ComponentWords WordsOf(const std::string& component);

// "QuickSearch", "HttpServer" -> "QuickSearch", "HttpServer": each word
// with its first letter made upper-case, the rest as written.
std::string PascalCase(const std::vector<std::string>& words);

// "QUICK_SEARCH": the words in upper case, joined by '_'.
std::string UpperSnakeCase(const std::vector<std::string>& words);

// True when `name` starts with a digit, which no identifier may.
bool StartsWithDigit(const std::string& name);

}  // namespace ostra_features

#endif  // OSTRA_TOOLS_OSTRA_FEATURES_CODEGEN_GENERATED_NAMES_H_
