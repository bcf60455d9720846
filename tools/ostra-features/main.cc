// ostra-features: shows configuration authors what the feature manager
// decides for their documents.

#include <exception>
#include <iostream>
#include <map>
#include <string>

#include "arguments.h"
#include "commands.h"
#include "document.h"

namespace {

using ostra_features::Arguments;
using ostra_features::ToolEnvironment;

using Command = int (*)(const Arguments&, const ToolEnvironment&);

// The subcommands by name; null for a name that is none.
Command FindCommand(const std::string& name) {
  using namespace ostra_features;
  // The lambdas capture nothing, so each converts to the plain function pointer the map holds.
  // They bring five Run functions to one signature by supplying std::cout, and they drop the
  // environment for every command but eval.
  static const std::map<std::string, Command> kCommands = {
      {"eval",
       [](const Arguments& a, const ToolEnvironment& e) { return RunEval(a, e, std::cout); }},
      {"query", [](const Arguments& a, const ToolEnvironment&) { return RunQuery(a, std::cout); }},
      {"matrix",
       [](const Arguments& a, const ToolEnvironment&) { return RunMatrix(a, std::cout); }},
      {"explain",
       [](const Arguments& a, const ToolEnvironment&) { return RunExplain(a, std::cout); }},
      {"check", [](const Arguments& a, const ToolEnvironment&) { return RunCheck(a, std::cout); }},
  };
  const auto found = kCommands.find(name);
  return found == kCommands.end() ? nullptr : found->second;
}

}  // namespace

int main(int argc, char** argv) {
  const ostra_features::ToolEnvironment environment{argc > 0 ? argv[0] : "ostra-features"};
  const std::string command = argc > 1 ? argv[1] : "";
  if (command == "--help" || command == "-h" || command == "help") {
    std::cout << ostra_features::ToolHelp();
    return 0;
  }
  if (command == "--version") {
    std::cout << "ostra-features " << OSTRA_VERSION << '\n';
    return 0;
  }
  // Help that was asked for goes to standard output with status 0. A missing command, or one given
  // as "", prints the same text to standard error and returns 2.
  if (command.empty()) {
    std::cerr << ostra_features::ToolHelp();
    return 2;
  }
  const Command run = FindCommand(command);
  if (run == nullptr) {
    std::cerr << "ostra-features: unknown command '" << command << "'\n"
              << "Try 'ostra-features --help'.\n";
    return 2;
  }
  try {
    // A command that got this far is not empty, so argc is at least 2 and argv + 2 is at most argv
    // + argc; with nothing after the command the range is empty. Arguments is built inside the
    // try, so what its constructor throws reaches the handlers below too.
    return run(Arguments(argv + 2, argv + argc), environment);
  } catch (const ostra_features::UsageError& error) {
    std::cerr << "ostra-features " << command << ": " << error.what() << "\n"
              << "Try 'ostra-features " << command << " --help'.\n";
  } catch (const ostra_features::DocumentRejected& rejected) {
    std::cerr << rejected.source;
    if (rejected.line != 0) std::cerr << ':' << rejected.line;
    std::cerr << ": error: " << rejected.message << '\n';
  } catch (const std::exception& error) {
    std::cerr << "ostra-features " << command << ": error: " << error.what() << '\n';
  }
  // Each handler falls through to here, so a reported error ends with status 2, like a usage
  // mistake.
  return 2;
}
