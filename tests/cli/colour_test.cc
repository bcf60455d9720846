// When check colours its report: on a terminal that can show colour, unless
// the environment says not to. The program runs on a pseudo-terminal of
// its own, as it would in a person's shell.

#include <gtest/gtest.h>

#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "support/manager_fixture.h"

namespace {

// Runs `check --no-config FILE` on a terminal with TERM set to `term` and
// NO_COLOR to `noColour` (unset when null), and gives what it printed.
std::string CheckOnTerminal(const std::string& file, const char* term, const char* noColour) {
  int master = -1;
  int slave = -1;
  if (openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) return "no terminal";
  const pid_t child = fork();
  if (child == 0) {
    setenv("TERM", term, 1);
    if (noColour != nullptr) {
      setenv("NO_COLOR", noColour, 1);
    } else {
      unsetenv("NO_COLOR");
    }
    dup2(slave, STDOUT_FILENO);
    close(master);
    close(slave);
    execl(OSTRA_FEATURES_TOOL, OSTRA_FEATURES_TOOL, "check", "--no-config", file.c_str(),
          static_cast<char*>(nullptr));
    _exit(127);
  }
  close(slave);
  std::string printed;
  char buffer[4096];
  for (ssize_t got; (got = read(master, buffer, sizeof buffer)) > 0;) printed.append(buffer, got);
  close(master);
  int status = 0;
  waitpid(child, &status, 0);
  return printed;
}

TEST(CheckColour, FollowsTheTerminalAndTheEnvironment) {
  const ostra_test::TempFile file("<Features><Feature name=\"A\" enabled=\"yes\"/></Features>\n");
  const struct {
    const char* term;
    const char* noColour;
    bool coloured;
  } cases[] = {
      {"xterm-256color", nullptr, true},
      {"xterm-256color", "", true},
      {"xterm-256color", "1", false},
      // A terminal that says it can show nothing but text.
      {"dumb", nullptr, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.term) + (c.noColour != nullptr ? " NO_COLOR=" : "") +
                 (c.noColour != nullptr ? c.noColour : ""));
    const std::string printed = CheckOnTerminal(file.path(), c.term, c.noColour);
    EXPECT_NE(printed.find("enabled"), std::string::npos);
    EXPECT_EQ(printed.find("\x1b[") != std::string::npos, c.coloured);
  }
}

}  // namespace
