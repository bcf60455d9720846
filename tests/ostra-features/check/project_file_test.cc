// The project file of check: read as TOML, each mistake at its line, found
// only where the run's own files are, and never a way to make check read
// a device, wait on a FIFO or open a socket.

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "check/project_file.h"
#include "cli/commands.h"
#include "cli/input.h"
#include "model/contexts_file.h"
#include "temp_folder.h"

namespace {

namespace fs = std::filesystem;
using ostra_features::ContextsFileError;
using ostra_features::ParseProjectFile;
using ostra_features::ProjectSettings;
using List = std::vector<std::string>;
using ostra_test::TempFolder;

// Runs in `folder` while it lives, then goes back.
class WorkingDirectory {
 public:
  // The old folder is stored in the initializer, before the body changes it. The working directory
  // belongs to the whole process, so two of these must end in the reverse order of their making.
  explicit WorkingDirectory(const std::string& folder) : before_(fs::current_path()) {
    fs::current_path(folder);
  }
  ~WorkingDirectory() { fs::current_path(before_); }
  WorkingDirectory(const WorkingDirectory&) = delete;
  WorkingDirectory& operator=(const WorkingDirectory&) = delete;

 private:
  // An absolute path, so it leads back from wherever the test has gone.
  fs::path before_;
};

// Covers what a line-by-line reader would stumble over: a byte-order mark, comments, both kinds of
// quotes, arrays over several lines and a comma after the last element. Keys at the top and in
// [check] end up in one ProjectSettings.
TEST(ProjectFile, ReadsTomlTablesAndArraysOverManyLines) {
  const ProjectSettings settings = ParseProjectFile(
      "\xEF\xBB\xBF# hosts of the 2.x releases\n"
      "platforms = [\n"
      "  \"win64\",  # the main one\n"
      "  'mac64',\n"
      "]\n"
      "licensings = [\"pro\", \"\"]\n"
      "\n"
      "[check]\n"
      "ignore = [\"off-everywhere\",\n"
      "          \"repeated-rule\"]\n"
      "strict = true\n"
      "quiet = false\n"
      "max-warnings = 0\n",
      "conf/.ostra-features.toml");
  EXPECT_EQ(settings.contexts.platforms, (List{"win64", "mac64"}));
  EXPECT_EQ(settings.contexts.licensings, (List{"pro", ""}));
  EXPECT_TRUE(settings.contexts.languages.empty());
  EXPECT_TRUE(settings.hasContexts);
  EXPECT_EQ(settings.ignore, (List{"off-everywhere", "repeated-rule"}));
  EXPECT_TRUE(settings.strict);
  EXPECT_FALSE(settings.quiet);
  EXPECT_EQ(settings.maxWarnings, 0);
  // The contexts file is named relative to the project file, not to the working directory:
  // ship.contexts in conf/.ostra-features.toml becomes conf/ship.contexts.
  EXPECT_EQ(
      ParseProjectFile("contexts = \"ship.contexts\"\n", "conf/.ostra-features.toml").contextsFile,
      "conf/ship.contexts");
}

TEST(ProjectFile, ReportsEachMistakeAtItsLine) {
  const struct {
    const char* name;
    const char* text;
    // Counted from 1, blank lines included.
    unsigned line;
    const char* message;  // a part of the message
  } cases[] = {
      {"hosts given twice over", "contexts = \"ship.contexts\"\n\nplatforms = [\"win64\"]\n", 3,
       "'platforms' and 'contexts' both give the hosts"},
      {"hosts given twice over, lists first",
       "languages = [\"en_US\"]\n[check]\ncontexts = \"ship.contexts\"\n", 3,
       "'languages' and 'contexts' both give the hosts"},
      {"a key at the top and in [check]", "strict = true\n[check]\nstrict = false\n", 3,
       "'strict' is given again (first at line 1)"},
      {"an unknown key", "strict = true\nmax_warnings = 3\n", 2,
       "unknown key 'max_warnings' (did you mean 'max-warnings'?)"},
      {"an unknown key in [check]", "[check]\n\nignor = []\n", 3, "unknown key 'ignor'"},
      {"an unknown table", "strict = true\n[chek]\nstrict = true\n", 2,
       "unknown table [chek] (did you mean 'check'?)"},
      {"a rule that is none", "ignore = [\n  \"off-everywhere\",\n  \"no-such-rule\",\n]\n", 3,
       "no rule 'no-such-rule'"},
      {"a string for a boolean", "quiet = \"yes\"\n", 1, "'quiet' must be true or false"},
      {"a negative count", "\nmax-warnings = -1\n", 2, "a count of 0 or more"},
      {"a number among the hosts", "platforms = [\"win64\",\n 64]\n", 2,
       "'platforms' must be an array of strings"},
      {"a single string for a list", "ignore = \"off-everywhere\"\n", 1,
       "'ignore' must be an array of rule ids"},
      {"not TOML", "strict = true\nplatforms = [\"win64\"\n", 2, ""},
      {"a key defined twice", "quiet = true\nquiet = false\n", 2, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      ParseProjectFile(c.text, "p.toml");
      // Reached only when nothing was thrown, so a mistake that is let through fails the case.
      ADD_FAILURE() << "accepted";
    } catch (const ContextsFileError& error) {
      EXPECT_EQ(error.source, "p.toml");
      EXPECT_EQ(error.line, c.line) << error.message;
      EXPECT_NE(error.message.find(c.message), std::string::npos) << error.message;
    }
  }
}

// The search climbs from the document's folder and ends at the working directory or at the top of
// a repository, whichever comes first. From work, the file in the folder above is out of reach;
// from that folder itself it is found for the same document. A document outside the working
// directory finds none.
TEST(ProjectFile, IsLookedForOnlyUpToTheRepositoryAndTheWorkingDirectory) {
  const TempFolder top;
  // One planted above everything the run works in, as another user could
  // leave one in /tmp.
  top.Write(".ostra-features.toml", "strict = true\n");
  top.Write("work/sub/features.xml", "<Features/>\n");
  top.Write("repo/.ostra-features.toml", "strict = true\n");
  // Any file below .git will do; it makes docs the top of a repository, with a project file lying
  // just above it.
  top.Write("repo/docs/.git/HEAD", "");
  top.Write("repo/docs/features.xml", "<Features/>\n");
  top.Write("repo/docs/deep/features.xml", "<Features/>\n");
  top.Write("elsewhere/features.xml", "<Features/>\n");
  const struct {
    const char* workIn;
    std::string document;
    std::string found;
  } cases[] = {
      {"work", "sub/features.xml", ""},
      {"work/sub", "features.xml", ""},
      {"work", top.In("elsewhere/features.xml"), ""},
      {".", "work/sub/features.xml", ".ostra-features.toml"},
      // A repository's top ends the search below the working directory.
      {"repo", "docs/deep/features.xml", ""},
      {"repo/docs/deep", "features.xml", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.workIn) + ": " + c.document);
    // Lives for one round of the loop, so the next case starts from the original folder again.
    const WorkingDirectory in(top.In(c.workIn));
    EXPECT_EQ(ostra_features::FindProjectFile(c.document), c.found);
  }
  // Without .git nothing ends the search at docs any more, so it goes on up to repo, the working
  // directory, and finds the file there.
  fs::remove_all(top.In("repo/docs/.git"));
  const WorkingDirectory in(top.In("repo"));
  EXPECT_EQ(ostra_features::FindProjectFile("docs/deep/features.xml"), ".ostra-features.toml");
}

// Opening a FIFO to read waits until someone opens it to write, so the kind of file has to be
// looked at before it is opened. Were that check missing, the FIFO case would hang, not fail.
TEST(ProjectFile, RefusesAnythingButARegularFileAsItsContextsFile) {
  const TempFolder folder;
  folder.Write("features.xml", "<Features><Feature name='A' enabled='1'/></Features>\n");
  ASSERT_EQ(::mkfifo(folder.In("hosts.fifo").c_str(), 0600), 0);
  const int listening = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string socketPath = folder.In("hosts.socket");
  // sun_path is a short array of fixed size. Being strictly shorter leaves room for the closing
  // zero, which copy() does not write but the zeroed address already holds.
  ASSERT_LT(socketPath.size(), sizeof address.sun_path);
  socketPath.copy(address.sun_path, socketPath.size());
  // bind() is what creates the socket's entry in the folder; nothing needs to listen on it.
  ASSERT_EQ(::bind(listening, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
  // The absolute path is taken as it is, the others from the project file's folder, so '.' names
  // that folder itself.
  for (const char* contexts : {"/dev/null", "hosts.fifo", "hosts.socket", "."}) {
    SCOPED_TRACE(contexts);
    folder.Write(".ostra-features.toml", std::string("contexts = \"") + contexts + "\"\n");
    std::ostringstream report;
    // Refused before any reading, so a FIFO without a writer cannot hold
    // the run.
    try {
      ostra_features::RunCheck(
          {"--config", folder.In(".ostra-features.toml"), folder.In("features.xml")}, report);
      ADD_FAILURE() << "accepted\n" << report.str();
    } catch (const ostra_features::InputError& error) {
      EXPECT_NE(error.reason.find("not a regular file (the contexts file named by "),
                std::string::npos)
          << error.reason;
    }
    // features.xml is a sound document, yet nothing about it may be printed: the run ends before
    // it reports on any file.
    EXPECT_EQ(report.str(), "");
  }
  ::close(listening);
}

}  // namespace
