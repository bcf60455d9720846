// The subcommands of ostra-features. Each takes the arguments after its
// name and returns the exit code (kExit...). Bad usage is thrown as
// UsageError, an unreadable input as InputError, a rejected document as
// DocumentRejected.

#ifndef OSTRA_TOOLS_OSTRA_FEATURES_CLI_COMMANDS_H_
#define OSTRA_TOOLS_OSTRA_FEATURES_CLI_COMMANDS_H_

#include <ostream>
#include <string>
#include <vector>

namespace ostra_features {

// Where the tool runs from; the bundled example is looked up relative to it.
struct ToolEnvironment {
  std::string executablePath;
};

using Arguments = std::vector<std::string>;

// The exit codes every command shares. A CI job tells a document that
// breaks every host (kExitRejected) from a job that is set up wrongly or
// could not read its input (kExitTrouble); where both happen in one run,
// the trouble wins, since what it left unread could hold anything.
constexpr int kExitSuccess = 0;
// Answered, but not everything asked for is on (query), warnings past a
// gate (check), or differences (diff).
constexpr int kExitFindings = 1;
// Bad usage, an input that cannot be read, output that cannot be written.
constexpr int kExitTrouble = 2;
// A document the library's reader rejects: a host given it gets no
// configuration at all.
constexpr int kExitRejected = 3;

int RunEval(const Arguments& args, const ToolEnvironment& environment, std::ostream& out);
int RunQuery(const Arguments& args, std::ostream& out);
int RunMatrix(const Arguments& args, std::ostream& out);
int RunExplain(const Arguments& args, std::ostream& out);
int RunCheck(const Arguments& args, std::ostream& out);
int RunDiff(const Arguments& args, std::ostream& out);
int RunCodegen(const Arguments& args, std::ostream& out);
int RunRefs(const Arguments& args, std::ostream& out);

// The --help text of each subcommand, and of the tool as a whole.
const char* EvalHelp();
const char* QueryHelp();
const char* MatrixHelp();
const char* ExplainHelp();
const char* CheckHelp();
const char* DiffHelp();
const char* CodegenHelp();
const char* RefsHelp();
const char* ToolHelp();

// The bundled example configuration: installed beside the executable's
// data directory, else the copy in the source tree the tool was built from.
std::string BundledExamplePath(const ToolEnvironment& environment);

}  // namespace ostra_features

#endif  // OSTRA_TOOLS_OSTRA_FEATURES_CLI_COMMANDS_H_
