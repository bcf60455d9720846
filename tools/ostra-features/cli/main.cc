// ostra-features: shows configuration authors what the feature manager
// decides for their documents.

#include <exception>
#include <iostream>
#include <map>
#include <new>
#include <string>

#include "cli/arguments.h"
#include "cli/commands.h"
#include "cli/input.h"
#include "cli/output.h"
#include "cli/text_output.h"
#include "model/contexts_file.h"
#include "model/document.h"

namespace {

using ostra_features::Arguments;

// ErrorLine spells this name out itself, so a new name has to be set there too, and in the
// fallback for argv[0] in main.
constexpr char kProgram[] = "ostra-features";

// Errors have one form: "ostra-features: WHERE[:LINE]: error: REASON".
void ReportError(const std::string& where, const std::string& reason, unsigned line = 0) {
  // ErrorLine escapes both texts, so callers pass them raw; a line of 0 is left out, while
  // ("a.xml", "bad", 7) gives "ostra-features: a.xml:7: error: bad".
  std::cerr << ostra_features::ErrorLine(where, line, reason);
}
using ostra_features::ToolEnvironment;

using Command = int (*)(const Arguments&, const ToolEnvironment&);

// The subcommands by name; null for a name that is none.
Command FindCommand(const std::string& name) {
  using namespace ostra_features;
  // The lambdas capture nothing, which lets them convert to the plain function pointer Command;
  // those that need no environment drop it to fit the one signature.
  static const std::map<std::string, Command> kCommands = {
      {"eval",
       [](const Arguments& a, const ToolEnvironment& e) { return RunEval(a, e, std::cout); }},
      {"query", [](const Arguments& a, const ToolEnvironment&) { return RunQuery(a, std::cout); }},
      {"matrix",
       [](const Arguments& a, const ToolEnvironment&) { return RunMatrix(a, std::cout); }},
      {"explain",
       [](const Arguments& a, const ToolEnvironment&) { return RunExplain(a, std::cout); }},
      {"check", [](const Arguments& a, const ToolEnvironment&) { return RunCheck(a, std::cout); }},
      {"diff", [](const Arguments& a, const ToolEnvironment&) { return RunDiff(a, std::cout); }},
      {"codegen",
       [](const Arguments& a, const ToolEnvironment&) { return RunCodegen(a, std::cout); }},
      {"refs", [](const Arguments& a, const ToolEnvironment&) { return RunRefs(a, std::cout); }},
  };
  const auto found = kCommands.find(name);
  return found == kCommands.end() ? nullptr : found->second;
}

// `code`, unless output that never arrived makes it a failure, whatever the
// command found.
int Finish(int code) {
  try {
    // Throws when output was lost. main calls Finish outside its own try block, so an error not
    // caught here would end the process without a message.
    ostra_features::FinishStandardOutput();
  } catch (const ostra_features::InputError& error) {
    ReportError(error.source, error.reason);
    return ostra_features::kExitTrouble;
  }
  return code;
}

}  // namespace

int main(int argc, char** argv) {
  // Output may sit in this buffer until the end, so a full disk can go unnoticed until Finish;
  // every path below that writes to std::cout returns through it.
  ostra_features::UseCheckedStandardOutput();
  // argc may be 0, and argv[0] is then a null pointer.
  const ostra_features::ToolEnvironment environment{argc > 0 ? argv[0] : "ostra-features"};
  const std::string command = argc > 1 ? argv[1] : "";
  if (command == "--help" || command == "-h" || command == "help") {
    std::cout << ostra_features::ToolHelp();
    return Finish(0);
  }
  if (command == "--version") {
    std::cout << kProgram << ' ' << OSTRA_VERSION << '\n';
    return Finish(0);
  }
  // Reached with no argument and with an empty one; the help goes to standard error because this
  // is a failure, unlike --help.
  if (command.empty()) {
    std::cerr << ostra_features::ToolHelp();
    return ostra_features::kExitTrouble;
  }
  const Command run = FindCommand(command);
  if (run == nullptr) {
    std::cerr << kProgram << ": unknown command " << ostra_features::Quoted(command) << "\n"
              << "Try '" << kProgram << " --help'.\n";
    return ostra_features::kExitTrouble;
  }
  // Failure is the starting value, so a handler that only reports leaves the right exit code.
  int code = ostra_features::kExitTrouble;
  try {
    // A non-empty command implies argc >= 2, so argv + 2 is at most the end: "ostra-features eval"
    // passes an empty range.
    code = run(Arguments(argv + 2, argv + argc), environment);
  } catch (const ostra_features::UsageError& error) {
    // The command matched a table key, so it is printed unescaped; the error text may hold what
    // the user typed.
    std::cerr << kProgram << ' ' << command << ": " << ostra_features::Inert(error.what()) << "\n"
              << "Try '" << kProgram << ' ' << command << " --help'.\n";
  } catch (const ostra_features::InputError& error) {
    ReportError(error.source, error.reason);
  } catch (const ostra_features::ContextsFileError& error) {
    ReportError(error.source, error.message, error.line);
  } catch (const ostra_features::DocumentRejected& rejected) {
    code = ostra_features::kExitRejected;
    ReportError(rejected.source, rejected.message, static_cast<unsigned>(rejected.line));
  } catch (const std::bad_alloc&) {
    // bad_alloc derives from std::exception, so this handler must come before the general one.
    ReportError(command, "out of memory");
  } catch (const std::exception& error) {
    ReportError(command, error.what());
  }
  // Runs after failures too, so partial output is still flushed; if that fails, kExitTrouble
  // replaces even kExitRejected.
  return Finish(code);
}
