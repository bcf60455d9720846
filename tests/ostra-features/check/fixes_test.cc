// check --fix: the repairs it makes and keeps, where it writes and where it
// refuses to.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "check/fixes.h"
#include "cli/commands.h"
#include "cli/input.h"
#include "cli/suggestions.h"
#include "host_answers.h"
#include "model/document.h"
#include "support/manager_fixture.h"

namespace {

// Every mistake --fix repairs, planted once each, with CRLF line endings,
// a byte-order mark and a comment that must survive; and the document the
// author meant.
const char kPlanted[] =
    "\xEF\xBB\xBF<!-- keep me -->\r\n"
    "<Features>\r\n"
    "  <Feature name=\"Pen\" enabled=\"1\">\r\n"
    "    <Configs><Disable platfrom=\"mac-all\"/></Configs>\r\n"
    "    <Propertys><Property name=\"size\" valu=\"3\"/></Propertys>\r\n"
    "  </Feature>\r\n"
    "  <Feature name=\"Brush\" enabled=\"true\">\r\n"
    "    <Properties>\r\n"
    "      <Property name=\"tip\" value=\"round\">\r\n"
    "    </Properties>\r\n"
    "  </Feature>\r\n"
    "  <Feature name=\"Ink\" enabled=\" 1\"><Configs><disable licensing=\"pro\"/></Configs>"
    "</Feature>\r\n"
    "  <feature name=\"Ruler\" enabled=\"yes\"/>\r\n"
    "</Features>\r\n";
// Differs from kPlanted only in the repaired names and values and the one added '/'. The end tag
// of Propertys has to change together with its start tag, or the document would no longer be
// well-formed.
const char kIntended[] =
    "\xEF\xBB\xBF<!-- keep me -->\r\n"
    "<Features>\r\n"
    "  <Feature name=\"Pen\" enabled=\"1\">\r\n"
    "    <Configs><Disable platform=\"mac-all\"/></Configs>\r\n"
    "    <Properties><Property name=\"size\" value=\"3\"/></Properties>\r\n"
    "  </Feature>\r\n"
    "  <Feature name=\"Brush\" enabled=\"1\">\r\n"
    "    <Properties>\r\n"
    "      <Property name=\"tip\" value=\"round\"/>\r\n"
    "    </Properties>\r\n"
    "  </Feature>\r\n"
    "  <Feature name=\"Ink\" enabled=\"1\"><Configs><Disable licensing=\"pro\"/></Configs>"
    "</Feature>\r\n"
    "  <Feature name=\"Ruler\" enabled=\"1\"/>\r\n"
    "</Features>\r\n";

// Reads in binary mode, so the CRLF line ends and the byte-order mark are compared as they are on
// disk. A file that cannot be opened gives an empty text, which then fails the comparison in the
// calling test.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// What a host with `context` gets from the document at `path`.
std::vector<std::string> Answers(const std::string& path,
                                 const ostra_features::HostContext& context) {
  return ostra_test::HostAnswers(*ostra_features::Document::Load(path), context);
}

// Holds the repaired file against kIntended twice, by its bytes and by what hosts get from it.
// Equal bytes imply equal answers; after a mismatch, the answers tell which hosts it reaches.
TEST(CheckFix, RepairsEveryFixableMistakeAndKeepsEveryOtherByte) {
  const ostra_test::TempFile planted(kPlanted);
  const ostra_test::TempFile intended(kIntended);
  std::ostringstream report;
  // The planted document is rejected (the unclosed Property); once that is
  // fixed it loads and the rest is found and fixed, so nothing is left.
  EXPECT_EQ(
      ostra_features::RunCheck({"--fix", "--unsafe-fixes", "--no-config", planted.path()}, report),
      0);
  EXPECT_EQ(ReadFile(planted.path()), kIntended) << report.str();
  EXPECT_NE(report.str().find("no warnings"), std::string::npos) << report.str();
  // The four contexts vary the two things the planted entries ask about: the platform for Pen and
  // the licensing for Ink.
  for (const char* platform : {"win64", "mac64"}) {
    for (const char* licensing : {"pro", "home"}) {
      SCOPED_TRACE(std::string(platform) + " " + licensing);
      const ostra_features::HostContext context{platform, "en_US", licensing, 0};
      EXPECT_EQ(Answers(planted.path(), context), Answers(intended.path(), context));
    }
  }
}

// Whether a repair needs --unsafe-fixes depends on its effect on hosts, not on its kind. Renaming
// Enabled to enabled is made at once when the value is '0', since A is off before and after, but
// waits to be asked for when it is '1', since A would go from off to on.
TEST(CheckFix, MakesOnlyFixesThatKeepEveryAnswerUnlessAskedForMore) {
  // Neither attribute is a name the library knows, so the Enable entry at first holds for every
  // host. Renaming the first limits it to win64, which is why the report has B going from on to
  // off for some hosts.
  const std::string misspelled =
      "<Features><Feature name='B' enabled='0'><Configs>"
      "<Enable platfrom='win64' platforn='mac64'/></Configs></Feature></Features>\n";
  const struct {
    const char* name;
    std::string text;
    bool unsafe;                      // --unsafe-fixes
    std::string fixed;                // the file afterwards
    std::vector<std::string> report;  // lines of the report, in part
  } cases[] = {
      {"a rename that changes no answer",
       "<Features><Feature name='A' Enabled='0'/></Features>\n",
       false,
       "<Features><Feature name='A' enabled='0'/></Features>\n",
       {":1:11: fixed: A: attribute 'Enabled'"}},
      {"a rename that turns a feature on, not asked",
       "<Features><Feature name='A' Enabled='1'/></Features>\n",
       false,
       "<Features><Feature name='A' Enabled='1'/></Features>\n",
       {":1:11: unsafe fix not made (--unsafe-fixes makes it): A: attribute 'Enabled'",
        "\n  it changes A: off → on for every host\n"}},
      {"a rename that turns a feature on, asked",
       "<Features><Feature name='A' Enabled='1'/></Features>\n",
       true,
       "<Features><Feature name='A' enabled='1'/></Features>\n",
       {":1:11: fixed (unsafe): A: attribute 'Enabled'",
        "\n  it changes A: off → on for every host\n"}},
      {"a yes made 1, not asked",
       "<Features><Feature name='A' enabled='yes'/></Features>\n",
       false,
       "<Features><Feature name='A' enabled='yes'/></Features>\n",
       {"unsafe fix not made", "\n  it changes A: off → on for every host\n"}},
      {"a yes made 1 under an Enable entry",
       "<Features><Feature name='A' enabled='yes'><Configs><Enable platform='win64'/>"
       "</Configs></Feature></Features>\n",
       false,
       "<Features><Feature name='A' enabled='yes'><Configs><Enable platform='win64'/>"
       "</Configs></Feature></Features>\n",
       {"\n  it changes A: off → on in 1 of "}},
      // Each rename alone is a repair; both would give the entry two
      // platform attributes, which XML forbids and the library reads as
      // the last one alone.
      {"two renames to one name",
       misspelled,
       true,
       "<Features><Feature name='B' enabled='0'><Configs>"
       "<Enable platform='win64' platforn='mac64'/></Configs></Feature></Features>\n",
       {":1:50: fixed (unsafe): B: attribute 'platfrom'", "\n  it changes B: on → off in ",
        ":1:50: fix not made: B: attribute 'platforn'",
        "\n  the fixed text would not be well-formed XML: Attribute platform redefined\n"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const ostra_test::TempFile file(c.text);
    std::ostringstream report;
    std::vector<std::string> args{"--fix", "--no-config", file.path()};
    // The flag goes in front, so the path stays the last argument.
    if (c.unsafe) args.insert(args.begin(), "--unsafe-fixes");
    // The exit code is not looked at here; the cases are told apart by the file and the report.
    ostra_features::RunCheck(args, report);
    EXPECT_EQ(ReadFile(file.path()), c.fixed) << report.str();
    // Each entry is searched for as a part of the report. Those starting with a line break also
    // pin the text to the start of a line, under the repair it belongs to.
    for (const std::string& line : c.report) {
      EXPECT_NE(report.str().find(line), std::string::npos) << line << "\n" << report.str();
    }
  }
}

// A dry run goes through the same repairs as the first test but must leave the planted bytes on
// disk.
TEST(CheckFix, DryRunShowsADiffAndChangesNothing) {
  const ostra_test::TempFile planted(kPlanted);
  std::ostringstream report;
  ostra_features::RunCheck({"--fix", "--dry-run", "--unsafe-fixes", "--no-config", planted.path()},
                           report);
  EXPECT_EQ(ReadFile(planted.path()), kPlanted);
  // The tag name and the enabled value are two repairs on one line, shown as one removed and one
  // added line. Both keep their CRLF, so the diff matches the file's own line ends.
  EXPECT_NE(report.str().find("-  <feature name=\"Ruler\" enabled=\"yes\"/>\r\n"
                              "+  <Feature name=\"Ruler\" enabled=\"1\"/>\r\n"),
            std::string::npos)
      << report.str();
}

// A name has to be the only nearest one and also near enough. 'platfrom' is two swapped letters
// away from platform; 'ab' is one letter from both 'ac' and 'ad', a tie; 'lang' is nearest to
// language alone, but four letters short of it.
TEST(CheckFix, RenamesOnlyToTheOneNearestName) {
  EXPECT_TRUE(ostra_features::NearestIsUnique("platfrom", {"platform", "language", "licensing"}));
  EXPECT_FALSE(ostra_features::NearestIsUnique("ab", {"ac", "ad"}));
  EXPECT_FALSE(ostra_features::NearestIsUnique("lang", {"platform", "language", "licensing"}));
}

// In these cases a likely meaning can be seen but a repair would be a guess or do harm, so the
// file must stay byte for byte as it was.
TEST(CheckFix, LeavesWhatIsNoSureRepair) {
  const struct {
    const char* name;
    std::string text;
  } cases[] = {
      // A name given twice, a new name that is taken already, a value that
      // reads as no yes.
      {"twice", "<Features><Feature name='A' Name='B' Name='C'/></Features>"},
      {"taken", "<Features><Feature name='A' Name='B'/></Features>"},
      {"no yes", "<Features><Feature name='A' enabled='maybe'/></Features>"},
      // A document that loads, with an end tag too many: the '/' the
      // pairing of end tags asks for would make the library reject it.
      {"end tag too many",
       "<Features>\n"
       "  <Feature name=\"A\" enabled=\"1\"></Feature></Features>\n"
       "  <Feature name=\"P\" enabled=\"1\"><Properties><Property name=\"s\" value=\"1\">"
       "</Properties></Feature>\n"
       "</Features>\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const ostra_test::TempFile file(c.text);
    std::ostringstream report;
    ostra_features::RunCheck({"--fix", "--no-config", file.path()}, report);
    EXPECT_EQ(ReadFile(file.path()), c.text);
    // A repair made without --unsafe-fixes is reported with 'fixed:'. The report may still name
    // the mistake, but must not claim a repair for an unchanged file.
    EXPECT_EQ(report.str().find("fixed:"), std::string::npos) << report.str();
  }
}

TEST(CheckFix, GivesEveryRepairWhereItIsInTheFileAsItWas) {
  // The added '/' comes first (the document loads only then) and moves
  // what follows it on its line one byte on; the renames made in the next
  // round are still reported at their columns in the file.
  const std::string text =
      "<Features><Feature name='A' enabled='1'><Properties><Property name='s' value='1'>"
      "</Properties></Feature><feature name='B' enabled='yes'/></Features>\n";
  // Columns start at 1 and find() at 0. Here '<feature' is at offset 104, so the column is 105;
  // the search is case-sensitive and passes over the '<Feature' before it.
  const std::string column = std::to_string(text.find("<feature") + 1);
  const ostra_test::TempFile file(text);
  std::ostringstream report;
  ostra_features::RunCheck({"--fix", "--dry-run", "--unsafe-fixes", "--no-config", file.path()},
                           report);
  EXPECT_NE(report.str().find(file.path() + ":1:" + column + ": would fix (unsafe): B: "),
            std::string::npos)
      << "column " << column << "\n"
      << report.str();
  // One column further, 106, is where the tag stands once the '/' has been added, so a hit here
  // would mean that positions of the changed text had reached the report.
  EXPECT_EQ(report.str().find(file.path() + ":1:" + std::to_string(text.find("<feature") + 2)),
            std::string::npos)
      << report.str();
}

// A folder of its own under the system's temporary directory, removed
// with all it holds when the object goes.
class TempFolder {
 public:
  // mkdtemp creates the folder, open to its owner only, and writes the chosen name over the six
  // X's. It therefore needs a buffer it may change, and path_ is set only after it has succeeded.
  TempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "ostra-fix-XXXXXX").string();
    if (::mkdtemp(&pattern[0]) != nullptr) path_ = pattern;
  }
  // The overload taking an error code reports failure without throwing, as a destructor should.
  // Links inside the folder are removed themselves; what they lead to is left alone.
  ~TempFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  // Not copyable: two objects with one path would both remove the folder, the first while the
  // second still used it.
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  // An empty name gives the folder itself with a slash at its end, which the tests use to list the
  // entries.
  std::string In(const std::string& name) const { return (path_ / name).string(); }

 private:
  std::filesystem::path path_;
};

// Replaces what the file held and follows a link at `path`. The stream is a temporary, closed at
// the end of the statement, so the text is on disk before the next call reads it.
void WriteFile(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

// A repair that changes no answer, which --fix makes without being asked
// for more.
const char kFixable[] = "<Features><Feature name='A' Enabled='0'/></Features>\n";
// As long as kFixable, with one letter in another case, so only the contents, not the size, tell
// whether the repair was made.
const char kFixableFixed[] = "<Features><Feature name='A' enabled='0'/></Features>\n";

// The new text has to pass through some temporary file beside the document. With links planted at
// the easily guessed names, a writer that opened one of them would overwrite victim instead.
TEST(CheckFix, NeverWritesThroughALinkPlantedInTheFolder) {
  const TempFolder folder;
  const std::string config = folder.In("features.xml");
  const std::string victim = folder.In("victim");
  WriteFile(config, kFixable);
  WriteFile(victim, "keep");
  // Every name a fixed-name temporary file could have had.
  for (const char* suffix : {".ostra-fix.tmp", ".tmp", "~"}) {
    // All three links lead to victim, so a single look at its text covers every planted name.
    std::filesystem::create_symlink(victim, config + suffix);
  }
  std::ostringstream report;
  ostra_features::RunCheck({"--fix", "--no-config", config}, report);
  EXPECT_EQ(ReadFile(victim), "keep");
  EXPECT_EQ(ReadFile(config), kFixableFixed) << report.str();
  // Nothing is left behind but the links planted.
  std::size_t entries = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder.In(""))) {
    (void)entry;
    ++entries;
  }
  // The document, victim and the three links; a sixth entry would be a temporary file left over.
  EXPECT_EQ(entries, 5u);
}

// With --fix-follow-links the new text has to replace the file behind the link. Replacing the path
// as given would turn the link into a regular file and leave real/features.xml as it was.
TEST(CheckFix, FixesTheFileALinkNamesAndKeepsTheLink) {
  const TempFolder folder;
  std::filesystem::create_directory(folder.In("real"));
  const std::string real = folder.In("real/features.xml");
  const std::string link = folder.In("features.xml");
  // A .git entry makes this folder the top of a repository, so the link's target counts as inside
  // it.
  std::filesystem::create_directory(folder.In(".git"));
  WriteFile(real, kFixable);
  // A mode that a newly created file is unlikely to get by itself, so finding it afterwards shows
  // that it was carried over.
  std::filesystem::permissions(real, std::filesystem::perms(0640));
  // The target is relative and is resolved from the folder of the link, not from the working
  // directory.
  std::filesystem::create_symlink("real/features.xml", link);
  std::ostringstream report;
  ostra_features::RunCheck({"--fix", "--fix-follow-links", "--no-config", link}, report);
  EXPECT_TRUE(std::filesystem::is_symlink(link));
  EXPECT_EQ(ReadFile(real), kFixableFixed) << report.str();
  EXPECT_EQ(std::filesystem::status(real).permissions(), std::filesystem::perms(0640));
}

// A repaired document is a new file renamed over the old one. Done to one of two hard links, it
// would part them: features.xml would have the new text and other.xml the old. The run is
// therefore refused with exit code 2.
TEST(CheckFix, RefusesAFileWithOtherHardLinks) {
  const TempFolder folder;
  const std::string config = folder.In("features.xml");
  const std::string other = folder.In("other.xml");
  WriteFile(config, kFixable);
  std::filesystem::create_hard_link(config, other);
  std::ostringstream report;
  // The refusal goes to standard error, not to the report stream, so it has to be captured apart.
  testing::internal::CaptureStderr();
  EXPECT_EQ(ostra_features::RunCheck({"--fix", "--no-config", config}, report), 2);
  const std::string errors = testing::internal::GetCapturedStderr();
  EXPECT_NE(errors.find("hard links"), std::string::npos) << errors;
  EXPECT_EQ(ReadFile(config), kFixable);
  // Still two names for one file, so neither was replaced, not even by a copy with the same text.
  EXPECT_EQ(std::filesystem::hard_link_count(config), 2u);
}

// Runs check --fix with `options` before `config`; its exit code, and what
// it wrote on standard error.
std::pair<int, std::string> RunFix(const std::vector<std::string>& options,
                                   const std::string& config) {
  std::vector<std::string> args{"--fix", "--no-config"};
  args.insert(args.end(), options.begin(), options.end());
  args.push_back(config);
  std::ostringstream report;
  testing::internal::CaptureStderr();
  // The code is kept in a variable because the capture must still be running during the call;
  // GetCapturedStderr ends it.
  const int code = ostra_features::RunCheck(args, report);
  return {code, testing::internal::GetCapturedStderr()};
}

// Two conditions must both hold before a link is followed: the option is given, and the target
// lies in the link's repository. The four cases are their combinations, and only the last one
// writes.
TEST(CheckFix, RefusesASymbolicLinkUnlessAskedAndThenOnlyInsideItsRepository) {
  const struct {
    const char* name;
    // Serves both as the text of the link and, after 'repo/', as the path the test reads. The two
    // agree because the link lies directly in repo.
    const char* target;  // from the repository's top
    bool follow;
    bool fixed;
  } cases[] = {
      {"outside, by default", "../outside/victim.xml", false, false},
      {"outside, asked", "../outside/victim.xml", true, false},
      {"inside, by default", "real/features.xml", false, false},
      {"inside, asked", "real/features.xml", true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const TempFolder folder;
    // Parents come before their children, since create_directory makes one level only.
    for (const char* made : {"repo", "repo/.git", "repo/real", "outside"}) {
      std::filesystem::create_directory(folder.In(made));
    }
    const std::string target = folder.In(std::string("repo/") + c.target);
    WriteFile(target, kFixable);
    const std::string link = folder.In("repo/features.xml");
    std::filesystem::create_symlink(c.target, link);
    const auto run = RunFix(
        c.follow ? std::vector<std::string>{"--fix-follow-links"} : std::vector<std::string>{},
        link);
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(ReadFile(target), c.fixed ? kFixableFixed : kFixable) << run.second;
    EXPECT_EQ(run.first, c.fixed ? 0 : 2);
    // The message about the link must be there exactly when the file was left alone, so a refusal
    // for another reason fails too.
    EXPECT_EQ(run.second.find("symbolic link") != std::string::npos, !c.fixed) << run.second;
  }
}

// Renaming a new file over the old one needs write permission on the folder only, so mode 0444
// would not stop it by itself. The tool has to look at the mode and refuse.
TEST(CheckFix, LeavesAFileItsOwnerMadeReadOnly) {
  const TempFolder folder;
  const std::string config = folder.In("features.xml");
  WriteFile(config, kFixable);
  std::filesystem::permissions(config, std::filesystem::perms(0444));
  // The mode bits decide, whoever runs the tool: root may write anything.
  const auto run = RunFix({}, config);
  EXPECT_EQ(run.first, 2);
  EXPECT_NE(run.second.find("is read-only (mode 0444)"), std::string::npos) << run.second;
  EXPECT_EQ(ReadFile(config), kFixable);
}

// The repaired document is a new file, which would start with the ids of whoever runs the tool and
// a default mode. All three have to be copied from the old file.
TEST(CheckFix, KeepsTheOwnerGroupAndModeOfTheFileItFixes) {
  const TempFolder folder;
  const std::string config = folder.In("features.xml");
  WriteFile(config, kFixable);
  // Set with chmod, which the umask does not touch; 0604 is unusual enough not to come about by
  // default.
  ASSERT_EQ(::chmod(config.c_str(), 0604), 0);
  // Only root can give a file to another user; anyone else keeps their own.
  const bool root = ::geteuid() == 0;
  if (root) {
    // Numeric ids need no account behind them. Run as root, this makes the file's owner differ
    // from the user running the test, so a forgotten chown shows.
    ASSERT_EQ(::chown(config.c_str(), 4321, 8765), 0);
  }
  struct stat before {};
  ASSERT_EQ(::stat(config.c_str(), &before), 0);
  const auto run = RunFix({}, config);
  EXPECT_EQ(run.first, 0) << run.second;
  EXPECT_EQ(ReadFile(config), kFixableFixed);
  struct stat after {};
  ASSERT_EQ(::stat(config.c_str(), &after), 0);
  // Old and new file exist side by side until the rename, so their inode numbers cannot be equal.
  EXPECT_NE(after.st_ino, before.st_ino);  // a new file, renamed over the old
  EXPECT_EQ(after.st_uid, before.st_uid);
  EXPECT_EQ(after.st_gid, before.st_gid);
  // The mask drops the file type, which st_mode holds beside the permission bits.
  EXPECT_EQ(after.st_mode & 07777, 0604u);
}

// Open() reads the document and Replace() writes it later; whatever happens to the path in between
// must be noticed. Each case changes it between the two calls, and Replace() then has to throw and
// leave the other change in place.
TEST(FixableFile, WritesNothingOnceTheFileChangedAfterItWasRead) {
  const struct {
    const char* name;
    // A plain function pointer, which a lambda without captures converts to; all a change needs
    // comes in as arguments.
    void (*change)(const std::string& path, const std::string& spare);
  } cases[] = {
      {"appended to", [](const std::string& path,
                         const std::string&) { std::ofstream(path, std::ios::app) << "<!-- -->"; }},
      {"edited, size and time kept",
       [](const std::string& path, const std::string&) {
         // Taken before the edit so that both times can be put back to the nanosecond afterwards.
         struct stat before {};
         ::stat(path.c_str(), &before);
         // Overwrites the first ten bytes in place, <Features> by <features>, without truncating.
         // Size, inode and modification time end up as before, so a comparison of those alone
         // would miss the edit.
         std::fstream(path, std::ios::in | std::ios::out | std::ios::binary) << "<features>";
         const struct timespec times[2] = {before.st_atim, before.st_mtim};
         ::utimensat(AT_FDCWD, path.c_str(), times, 0);
       }},
      {"replaced by another file",
       [](const std::string& path, const std::string& spare) {
         WriteFile(spare, "<Features/>\n");
         // The name now belongs to another inode, although the file first read was never written
         // to.
         std::filesystem::rename(spare, path);
       }},
      {"replaced by a link",
       [](const std::string& path, const std::string& spare) {
         WriteFile(spare, "#!/bin/sh\n");
         std::filesystem::remove(path);
         // Writing through the path would now overwrite the script behind the link.
         std::filesystem::create_symlink(spare, path);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const TempFolder folder;
    const std::string config = folder.In("features.xml");
    const std::string spare = folder.In("spare");
    WriteFile(config, kFixable);
    ostra_features::FixableFile file = ostra_features::FixableFile::Open(config, false);
    EXPECT_EQ(file.text(), kFixable);
    c.change(config, spare);
    // Read after the change and before Replace(), so the last comparison is with the other
    // writer's text, not with kFixable.
    const std::string changed = ReadFile(config);
    try {
      file.Replace(kFixableFixed);
      ADD_FAILURE() << "replaced";
    } catch (const ostra_features::InputError& error) {
      EXPECT_NE(error.reason.find("while it was checked"), std::string::npos) << error.reason;
    }
    EXPECT_EQ(ReadFile(config), changed);
    std::size_t entries = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder.In(""))) {
      EXPECT_EQ(entry.path().filename().string().find(".fix-"), std::string::npos);
      ++entries;
    }
    // One entry when the file was edited or spare was renamed over it, two when spare stays behind
    // as the target of the link.
    EXPECT_LE(entries, 2u);
  }
}

// The file to write is settled when Open() follows the link, not when Replace() runs. Here
// real.xml itself is unchanged, so Replace() succeeds, unlike in the test above, and the script
// the link has come to name is not touched.
TEST(FixableFile, WritesTheFileALinkNamedWhenItWasRead) {
  const TempFolder folder;
  std::filesystem::create_directory(folder.In(".git"));
  const std::string real = folder.In("real.xml");
  const std::string script = folder.In("script.sh");
  const std::string link = folder.In("features.xml");
  WriteFile(real, kFixable);
  WriteFile(script, "#!/bin/sh\n");
  std::filesystem::permissions(script, std::filesystem::perms(0755));
  std::filesystem::create_symlink("real.xml", link);
  ostra_features::FixableFile file = ostra_features::FixableFile::Open(link, true);
  // Re-pointed while the document is checked.
  std::filesystem::remove(link);
  std::filesystem::create_symlink("script.sh", link);
  file.Replace(kFixableFixed);
  EXPECT_EQ(ReadFile(real), kFixableFixed);
  EXPECT_EQ(ReadFile(script), "#!/bin/sh\n");
  // The link stays as it was re-pointed; it is neither put back nor replaced by a file.
  EXPECT_EQ(std::filesystem::read_symlink(link), "script.sh");
}

}  // namespace
