// The source files of `ostra-features codegen`: one constant per feature
// path, in the tree's order, each with the facts of its path in a comment
// above it. The text depends on nothing but the paths and the settings, so
// the same input gives the same bytes.

#ifndef OSTRA_TOOLS_OSTRA_FEATURES_CODEGEN_SOURCE_WRITERS_H_
#define OSTRA_TOOLS_OSTRA_FEATURES_CODEGEN_SOURCE_WRITERS_H_

#include <string>
#include <unordered_map>
#include <vector>

#include "codegen/declared_paths.h"
#include "codegen/generated_names.h"

namespace ostra_features {

enum class Language { kCpp, kC, kPython, kTypeScript, kJavaScript };

// The language named `name` ("cpp", "c", "python", "typescript",
// "javascript"); false for any other.
bool LanguageNamed(const std::string& name, Language& language);

struct WriterSettings {
  Language language = Language::kCpp;
  // The C++ namespace that holds the tree: "feature_paths", or nested
  // ("product::features").
  std::string cppNamespace = "feature_paths";
  // What starts every name of the flat languages (C, Python, TypeScript,
  // JavaScript): "OSTRA_FEATURE_" for C's macros, nothing for the others
  // unless given.
  std::string prefix;
  bool prefixGiven = false;
  // Whether the built-in lists are among the inputs (the first line says
  // so), and the command that makes this file, for the line that says how
  // to make it again.
  bool builtInLists = true;
  std::string command;
};

// A source file, and the path each of its lines is about (empty for lines
// about none), by which --check names what differs.
struct GeneratedSource {
  std::string text;
  std::vector<std::string> pathOfLine;
};

// The paths that cannot be named in `settings.language`: components that
// give no name, names that start with a digit where no identifier may, and
// two paths that give one name. Empty when the source can be written.
std::vector<NamingProblem> FindNamingProblems(const DeclaredPaths& paths,
                                              const WriterSettings& settings);

// The source file; call it only when FindNamingProblems finds nothing.
GeneratedSource WriteSource(const DeclaredPaths& paths, const WriterSettings& settings);

// The prefix the flat languages' names start with under `settings`.
std::string NamePrefix(const WriterSettings& settings);

// The name a host writes for `path` in the file WriteSource gives under
// `settings`: "feature_paths::Tools::kRuler" in C++,
// "OSTRA_FEATURE_TOOLS_RULER" in C, "TOOLS_RULER" in the others. Empty
// when a component gives no name. A tool that looks for the uses of
// generated names in a host's source finds them by it.
std::string NameOfPath(const std::string& path, const WriterSettings& settings);

// A path's names in C++ and in the flat languages, as NameOfPath gives
// them: "::Tools::kRuler" (below any outer namespace) and "TOOLS_RULER"
// (without a prefix); both empty when a component gives no name.
struct GeneratedPathNames {
  std::string cpp;
  std::string flat;
};

// Names many paths: each component is cut into words once, however many
// paths hold it, where NameOfPath cuts every component of every path.
class PathNamer {
 public:
  GeneratedPathNames NamesOf(const std::string& path);

 private:
  std::unordered_map<std::string, ComponentWords> words_;
};

}  // namespace ostra_features

#endif  // OSTRA_TOOLS_OSTRA_FEATURES_CODEGEN_SOURCE_WRITERS_H_
