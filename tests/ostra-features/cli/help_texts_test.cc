// Every --help, as each command prints it: each line fits a terminal of
// 80 columns, as a person reads it in one.

#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>

#include "cli/commands.h"

namespace {

// The columns `line` takes: one for each code point (the texts hold
// arrows and dashes, no wide characters).
std::size_t Columns(const std::string& line) {
  std::size_t columns = 0;
  for (const char c : line) {
    if ((static_cast<unsigned char>(c) & 0xc0) != 0x80) ++columns;
  }
  return columns;
}

TEST(HelpTexts, KeepEveryLineWithinEightyColumns) {
  using ostra_features::ToolEnvironment;
  const struct {
    const char* command;
    std::function<int(std::ostream&)> help;
  } cases[] = {
      {"the tool", [](std::ostream& out) { return out << ostra_features::ToolHelp(), 0; }},
      {"eval",
       [](std::ostream& out) {
         return ostra_features::RunEval({"--help"}, ToolEnvironment{}, out);
       }},
      {"query", [](std::ostream& out) { return ostra_features::RunQuery({"--help"}, out); }},
      {"matrix", [](std::ostream& out) { return ostra_features::RunMatrix({"--help"}, out); }},
      {"explain", [](std::ostream& out) { return ostra_features::RunExplain({"--help"}, out); }},
      {"check", [](std::ostream& out) { return ostra_features::RunCheck({"--help"}, out); }},
      {"diff", [](std::ostream& out) { return ostra_features::RunDiff({"--help"}, out); }},
      {"codegen", [](std::ostream& out) { return ostra_features::RunCodegen({"--help"}, out); }},
      {"refs", [](std::ostream& out) { return ostra_features::RunRefs({"--help"}, out); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command);
    std::ostringstream out;
    EXPECT_EQ(c.help(out), 0);
    std::istringstream lines(out.str());
    for (std::string line; std::getline(lines, line);) {
      EXPECT_LE(Columns(line), 80u) << line;
    }
  }
}

}  // namespace
