// check's report and gates, for the commands whose findings are reported
// as check reports its own (refs): the same formats, colours, rule ids,
// project file and exit codes.

#ifndef OSTRA_TOOLS_OSTRA_FEATURES_CHECK_CHECK_REPORT_H_
#define OSTRA_TOOLS_OSTRA_FEATURES_CHECK_CHECK_REPORT_H_

#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "check/lint.h"
#include "check/project_file.h"
#include "cli/arguments.h"

namespace ostra_features {

// The findings in one file, sorted by place.
struct ReportedFile {
  std::string source;
  std::vector<Finding> findings;
};

// Writes `files` in `format` ("text", "json", "sarif", "github") as check
// writes its findings; `projectFile` is the project file read, or empty.
void PrintReport(const std::vector<ReportedFile>& files, const std::string& format, bool colour,
                 const std::string& projectFile, std::ostream& out);

// --format: "text" unless given; throws UsageError for another name.
std::string ReportFormat(const ParsedArguments& parsed);
// --color, and the terminal and environment, for the text format.
bool ReportInColour(const ParsedArguments& parsed);
// The rule ids of every --ignore.
std::set<std::string> IgnoredRuleIds(const ParsedArguments& parsed);
// --max-warnings N, or -1.
long MaxWarningsOption(const ParsedArguments& parsed);
// The project file: --config FILE, none under --no-config, else the one
// found from the first positional argument.
ProjectSettings ProjectSettingsFor(const ParsedArguments& parsed);
// Says, on standard error, which project file `command` read (not for
// JSON, which names it).
void NameProjectFile(const ProjectSettings& project, const std::string& format,
                     const char* command);
// Says why the run fails on its warnings, as check does in each format.
void ReportGateFailure(const std::string& reason, const std::string& format, std::ostream& out);

}  // namespace ostra_features

#endif  // OSTRA_TOOLS_OSTRA_FEATURES_CHECK_CHECK_REPORT_H_
