// The contexts file: the hosts a product ships, for check, matrix and diff.
//
//   # The hosts of the 2.x releases
//   platforms  = win32, win64, mac64
//   languages  = en_US, de_DE
//   licensings = pro, home
//
// One "key = value, value" line per list, '#' starts a comment, blank lines
// are skipped. A value is trimmed of blanks; '' stands for the empty string.
// "licensing" is accepted for "licensings".

#ifndef OSTRA_TOOLS_OSTRA_FEATURES_MODEL_CONTEXTS_FILE_H_
#define OSTRA_TOOLS_OSTRA_FEATURES_MODEL_CONTEXTS_FILE_H_

#include <string>
#include <vector>

#include "cli/arguments.h"

namespace ostra_features {

// The declared values of each context string. A list that the file does
// not give is empty, which check reads as "not declared" and matrix and
// diff as the one empty string.
struct DeclaredContexts {
  std::vector<std::string> platforms;
  std::vector<std::string> languages;
  std::vector<std::string> licensings;
};

// The values `contexts` declares for the condition lists of `kind`.
const std::vector<std::string>& DeclaredValues(const DeclaredContexts& contexts,
                                               ostra::ConditionList kind);

// Every combination of the declared values, options 0; a list the file
// does not give stands for the empty string.
std::vector<HostContext> CombinationsOf(const DeclaredContexts& declared);

// A line of a contexts file that is not of the form above.
struct ContextsFileError {
  std::string source;
  unsigned line = 0;
  std::string message;
};

// Reads the contexts file at `path` ("-" for standard input). Throws
// InputError when it cannot be read and ContextsFileError for a bad line.
DeclaredContexts ReadContextsFile(const std::string& path);

// The same, from the text of the file; `source` names it in errors.
DeclaredContexts ParseContexts(const std::string& text, const std::string& source);

// The contexts matrix and diff answer for: the lists of --contexts FILE,
// each replaced by --platforms, --languages or --licensings (--licensing)
// when given, every combination of them, platform varying slowest. A list
// given nowhere stands for the empty string.
std::vector<HostContext> ContextsToAnswer(const ParsedArguments& parsed);

// The options that ContextsToAnswer reads.
KnownOptions ContextListOptions();

}  // namespace ostra_features

#endif  // OSTRA_TOOLS_OSTRA_FEATURES_MODEL_CONTEXTS_FILE_H_
