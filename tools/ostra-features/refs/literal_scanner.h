// The scan behind `ostra-features refs`: one pass over a host's source file
// that finds its string literals and the names generated for feature
// paths, skipping comments. No regular expression runs: the scan steps
// through a small lexer of each language's literals and comments, passing
// over the runs of bytes that start nothing in a tight loop, and a literal
// is looked up in the hash tables only once it is whole, so a file costs
// about one read of its bytes.

#ifndef OSTRA_TOOLS_OSTRA_FEATURES_REFS_LITERAL_SCANNER_H_
#define OSTRA_TOOLS_OSTRA_FEATURES_REFS_LITERAL_SCANNER_H_

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "model/line_map.h"

namespace ostra_features {

// The lexical family of a source file.
enum class SourceLanguage {
  kNone,    // not a source file the scan reads
  kC,       // C and C++: '...' is a character, R"(...)" a raw string
  kCSharp,  // @"..." verbatim, $"..." interpolated, """...""" raw
  kScript,  // JavaScript and TypeScript: '...' and `...` are strings too
  kPython,  // '#' comments, '''...''' and """...""" strings, prefixes
};

// The family of the file at `path`, by its extension: .c .h .cc .cpp .cxx
// .hh .hpp .hxx .ipp .inl, .cs, .js .mjs .cjs .jsx .ts .mts .cts .tsx,
// .py .pyi.
SourceLanguage LanguageOfFile(const std::string& path);

// A quick test a text passes before a hash table is asked for it: the
// table's first bytes and its shortest and longest text. Most literals and
// calls of a host's code fail it, so a table costs almost nothing there.
struct Screen {
  bool prepared = false;  // until Prepare, every text passes
  bool first[256] = {};
  std::size_t shortest = 0;
  std::size_t longest = 0;

  template <class Table>
  void Prepare(const Table& table);
  bool Passes(std::string_view text) const {
    return !prepared || (text.size() >= shortest && text.size() <= longest &&
                         first[static_cast<unsigned char>(text[0])]);
  }
};

inline std::string_view KeyOf(std::string_view key) { return key; }
template <class Value>
std::string_view KeyOf(const std::pair<const std::string_view, Value>& entry) {
  return entry.first;
}

// What the scan looks for. Each table maps a text to an index into the
// caller's list of paths.
struct ScanTables {
  // The functions whose path argument is a feature path: a literal that is
  // a whole argument of a call to one of these is a path a host asks for.
  std::unordered_set<std::string_view> queryFunctions;
  // Every path a host may ask for without reading off for want of a
  // declaration (declared, or on a built-in list), by its text.
  std::unordered_map<std::string_view, std::size_t> paths;
  // The generated C++ names, qualified below the outer namespace
  // ("Tools::kRuler"), and the flat ones of the other languages, with
  // each prefix they may carry ("TOOLS_RULER", "OSTRA_FEATURE_TOOLS_RULER").
  std::unordered_map<std::string_view, std::size_t> cppNames;
  std::unordered_map<std::string_view, std::size_t> flatNames;
  // The screens of queryFunctions and paths, made by Prepare once the
  // tables are filled.
  Screen functionScreen;
  Screen pathScreen;
  void Prepare();
};

template <class Table>
void Screen::Prepare(const Table& table) {
  prepared = true;
  shortest = static_cast<std::size_t>(-1);
  longest = 0;
  for (const auto& entry : table) {
    const std::string_view text = KeyOf(entry);
    if (text.empty()) continue;  // an empty text is never looked for
    first[static_cast<unsigned char>(text[0])] = true;
    shortest = text.size() < shortest ? text.size() : shortest;
    longest = text.size() > longest ? text.size() : longest;
  }
}

// A literal asked for that `paths` does not hold.
struct UnknownPath {
  std::string path;   // the literal's text, its escapes read
  Position position;  // of the opening quote
};

// What one file's scan found.
struct ScanResult {
  // The indexes of the paths the file names, as a literal or a generated
  // name, in the order met; an index repeats where the path does.
  std::vector<std::size_t> mentioned;
  std::vector<UnknownPath> unknown;
};

// Scans `text` as source of `language`.
ScanResult ScanSource(const std::string& text, SourceLanguage language, const ScanTables& tables);

// The same scan looking at every byte in turn: the plain form ScanSource's
// passing over is checked against.
ScanResult ScanSourceByteByByte(const std::string& text, SourceLanguage language,
                                const ScanTables& tables);

}  // namespace ostra_features

#endif  // OSTRA_TOOLS_OSTRA_FEATURES_REFS_LITERAL_SCANNER_H_
