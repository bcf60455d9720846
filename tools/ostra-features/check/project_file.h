// The project file of check: what a team would otherwise repeat on every
// command line, in CI and in editors. It is TOML:
//
//   # .ostra-features.toml
//   contexts = "ship.contexts"          # relative to this file
//
//   [check]
//   ignore = [
//     "off-everywhere",                 # planned features
//   ]
//   strict = true
//   max-warnings = 0
//
// or the hosts themselves, in place of a contexts file:
//
//   platforms = ["win64", "mac64"]
//   languages = ["en_US", "de_DE"]
//   licensings = ["pro", ""]
//
// Each key may stand at the top or in [check], not in both.

#ifndef OSTRA_TOOLS_OSTRA_FEATURES_CHECK_PROJECT_FILE_H_
#define OSTRA_TOOLS_OSTRA_FEATURES_CHECK_PROJECT_FILE_H_

#include <string>
#include <vector>

#include "model/contexts_file.h"

namespace ostra_features {

constexpr char kProjectFileName[] = ".ostra-features.toml";

struct ProjectSettings {
  std::string source;        // the file's path, empty when there is none
  std::string contextsFile;  // resolved against the file's folder; empty if not given
  bool hasContexts = false;  // platforms, languages or licensings given
  DeclaredContexts contexts;
  std::vector<std::string> ignore;
  bool strict = false;
  bool quiet = false;
  long maxWarnings = -1;  // -1 when not given
};

// Reads a project file's text; `source` names it in errors and its folder
// anchors the contexts path. Throws ContextsFileError (file and line) for
// text that is not TOML, an unknown key or table, a value of the wrong
// kind, a rule id that names no rule, and settings that contradict each
// other (a contexts file and a list of hosts, a key given twice).
ProjectSettings ParseProjectFile(const std::string& text, const std::string& source);

// The project file for a document at `documentPath`: kProjectFileName in
// the document's folder or the nearest folder above it, looking no further
// up than the first folder that holds ".git" (the repository's top) and
// never above the working directory: a document outside the working
// directory has only its own folder looked in. Only a regular file counts.
// Empty when there is none.
std::string FindProjectFile(const std::string& documentPath);

// Reads the project file at `path`. Throws InputError when it cannot be
// read, ContextsFileError as ParseProjectFile.
ProjectSettings ReadProjectFile(const std::string& path);

// The contexts file `settings` names, read as ReadContextsFile reads it,
// but only if it is a regular file: a project file comes with the
// documents, from whoever wrote them, and a device (/dev/zero) or a FIFO
// named there would never end or never start. Throws InputError for any
// other kind of file.
DeclaredContexts ReadProjectContexts(const ProjectSettings& settings);

}  // namespace ostra_features

#endif  // OSTRA_TOOLS_OSTRA_FEATURES_CHECK_PROJECT_FILE_H_
