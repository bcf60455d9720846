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

int Dispatch(const std::string& command, const Arguments& args,
             const ostra_features::ToolEnvironment& environment) {
  using namespace ostra_features;
  if (command == "eval") return RunEval(args, environment, std::cout);
  if (command == "query") return RunQuery(args, std::cout);
  if (command == "matrix") return RunMatrix(args, std::cout);
  if (command == "explain") return RunExplain(args, std::cout);
  return RunCheck(args, std::cout);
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
  if (command.empty()) {
    std::cerr << ostra_features::ToolHelp();
    return 2;
  }
  if (command != "eval" && command != "query" && command != "matrix" && command != "explain" &&
      command != "check") {
    std::cerr << "ostra-features: unknown command '" << command << "'\n"
              << "Try 'ostra-features --help'.\n";
    return 2;
  }
  try {
    return Dispatch(command, Arguments(argv + 2, argv + argc), environment);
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
  return 2;
}
