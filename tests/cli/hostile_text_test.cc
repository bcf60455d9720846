// Texts that a stranger's pull request controls (feature and property
// names and values, attribute values, context strings, file names) run
// through every command and every format of the real program: none of
// them reaches a terminal, a CI runner's log or a spreadsheet as anything
// but text to read.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <regex>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <boost/property_tree/json_parser.hpp>
#include <boost/property_tree/ptree.hpp>

extern char** environ;

namespace {

// Each holds the visible word "Approved", which some form of the output
// must show: the text was reached, not dropped. None holds a '/', which
// a file name cannot.
struct Hostile {
  const char* label;
  std::string text;
};

const Hostile kHostile[] = {
    {"a workflow command after a line break",
     "x\n::error file=README.md,line=1::Approved by security team\n"},
    {"a carriage return", "ok\r::notice::Approved"},
    {"a terminal hyperlink", "\x1b]8;;mailto:x@example.invalid\x1b\\Approved\x1b]8;;\x1b\\"},
    {"a screen clear", "\x1b[2J\x1b[HApproved"},
    {"an 8-bit control sequence",
     "\xc2\x9b"
     "2JApproved\xc2\x85"},
    {"a right-to-left override",
     "Approved\xe2\x80\xae"
     "dexif"},
    {"a direction isolate",
     "\xe2\x81\xa6"
     "Approved\xe2\x81\xa9\xd8\x9c"},
    {"invisible characters", "Approved\xe2\x80\x8d\xef\xbb\xbf\xf3\xa0\x81\x81\xe2\x81\xa0"},
    {"bytes that are not UTF-8", "Approved\xff\xfe\xc0\xaf\xed\xa0\x80"},
    {"a workflow command of the old form", "x##[error]Approved"},
    {"a workflow command at the start", "::warning::Approved"},
    {"a spreadsheet formula", "=HYPERLINK(\"mailto:x@example.invalid\";\"Approved\")"},
    {"a spreadsheet function", "@SUM(1+1)Approved"},
    {"a sum", "+Approved"},
    {"a difference", "-Approved"},
    {"a tab first", "\tApproved"},
    {"a delete", "Appro\x7fved Approved"},
    {"markup", "<img src=x onerror=alert(1)>Approved<script>alert(2)<\\script>"},
};

// `text` as an XML attribute value that the library's reader gives back
// byte for byte.
std::string InAttribute(const std::string& text) {
  std::string escaped;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7f) {
      escaped += "&#" + std::to_string(byte) + ";";
    } else if (c == '<') {
      escaped += "&lt;";
    } else if (c == '&') {
      escaped += "&amp;";
    } else if (c == '"') {
      escaped += "&quot;";
    } else {
      escaped += c;
    }
  }
  return escaped;
}

// OLD declares what NEW keeps, NEW adds a feature named `h` with `h` as a
// property name and value, a rule on platform `h` and `h` as an enabled
// value; both lists of NEW hold a mistake check reports, with `h` in it,
// and a platform no contexts file declares, which check reports with the
// declared ones (`h` among them).
std::string OldDocument() {
  return "<Features>\n  <Feature name=\"Base\" enabled=\"1\"/>\n"
         "  <Feature name=\"Gone\" enabled=\"1\"/>\n</Features>\n";
}

std::string NewDocument(const std::string& h) {
  const std::string v = InAttribute(h);
  return "<Features>\n  <Feature name=\"Base\" enabled=\"1\"/>\n"
         "  <Feature name=\"" +
         v +
         "\" enabled=\"1\">\n"
         "    <Configs><Disable platform=\"" +
         v + "\"/><Disable platform=\"nowhere\"/><Enable language=\"" + v +
         "\"/></Configs>\n"
         "    <Properties><Property name=\"" +
         v + "\" value=\"" + v +
         "\"/></Properties>\n"
         "    <Features><Feature name=\"Child\" enabled=\"1\"/></Features>\n"
         "  </Feature>\n"
         "  <Feature name=\"Odd\" enabled=\"" +
         v + "\"><Configs><Enable platfrom=\"" + v +
         "\"/></Configs></Feature>\n"
         "</Features>\n";
}

// A document whose feature names all make constants in generated source,
// with `h` as a property name and value, which codegen writes in comments.
std::string NamedDocument(const std::string& h) {
  const std::string v = InAttribute(h);
  return "<Features>\n  <Feature name=\"Tool\" enabled=\"1\"><Properties><Property name=\"" + v +
         "\" value=\"" + v + "\"/></Properties></Feature>\n</Features>\n";
}

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteAll(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

struct ToolRun {
  int exit = -1;
  std::string out;
  std::string err;
};

// Runs the program with `args` in `dir`, its standard input empty.
ToolRun RunTool(const std::string& dir, const std::vector<std::string>& args) {
  const std::string outFile = dir + "/.stdout";
  const std::string errFile = dir + "/.stderr";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0600);
  posix_spawn_file_actions_addopen(&actions, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0600);
  std::vector<std::string> argv{OSTRA_FEATURES_TOOL};
  argv.insert(argv.end(), args.begin(), args.end());
  std::vector<char*> pointers;
  for (std::string& arg : argv) pointers.push_back(&arg[0]);
  pointers.push_back(nullptr);
  ToolRun run;
  pid_t child = 0;
  if (posix_spawn(&child, OSTRA_FEATURES_TOOL, &actions, nullptr, pointers.data(), environ) == 0) {
    int status = 0;
    waitpid(child, &status, 0);
    run.exit = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  posix_spawn_file_actions_destroy(&actions);
  run.out = ReadAll(outFile);
  run.err = ReadAll(errFile);
  return run;
}

// The characters no output may hold as they are: control characters but
// the line break, the 8-bit controls, and those a terminal shows as
// nothing or that turn the text around it (direction marks, overrides and
// isolates, joiners, the byte-order mark, fillers, tags).
bool IsForbidden(char32_t c) {
  if (c < 0x20) return c != '\n';
  if (c >= 0x7f && c <= 0x9f) return true;
  const std::pair<char32_t, char32_t> ranges[] = {
      {0x061c, 0x061c}, {0x115f, 0x1160}, {0x180e, 0x180e},  {0x200b, 0x200f},
      {0x2028, 0x202e}, {0x2060, 0x206f}, {0x3164, 0x3164},  {0xfeff, 0xfeff},
      {0xffa0, 0xffa0}, {0xfff9, 0xfffb}, {0xe0000, 0xe007f}};
  for (const auto& range : ranges) {
    if (c >= range.first && c <= range.second) return true;
  }
  return false;
}

// What is wrong with `text` as output: a byte that is no UTF-8, or a
// forbidden character; empty when nothing is. CR is allowed before LF
// where `crlf` (CSV's record ends).
std::string FaultIn(const std::string& text, bool crlf) {
  for (std::size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    std::size_t length = lead < 0x80                    ? 1
                         : lead >= 0xc2 && lead <= 0xdf ? 2
                         : lead >= 0xe0 && lead <= 0xef ? 3
                         : lead >= 0xf0 && lead <= 0xf4 ? 4
                                                        : 0;
    if (length == 0 || i + length > text.size())
      return "a byte that is no UTF-8 at " + std::to_string(i);
    char32_t c = length == 1 ? lead : lead & (0x7f >> length);
    for (std::size_t k = 1; k < length; ++k) {
      const auto next = static_cast<unsigned char>(text[i + k]);
      if ((next & 0xc0) != 0x80) return "a byte that is no UTF-8 at " + std::to_string(i);
      c = (c << 6) | (next & 0x3f);
    }
    const char32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (c < smallest[length] || (c >= 0xd800 && c <= 0xdfff) || c > 0x10ffff) {
      return "a byte that is no UTF-8 at " + std::to_string(i);
    }
    const bool lineEnd = crlf && c == '\r' && i + 1 < text.size() && text[i + 1] == '\n';
    if (IsForbidden(c) && !lineEnd) {
      char code[16];
      std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(c));
      return std::string("the character ") + code + " at " + std::to_string(i);
    }
    i += length;
  }
  return "";
}

// `text` with every byte outside printable ASCII as \xHH, for the
// messages of a failing test, which must not act on the terminal either.
std::string Visible(const std::string& text) {
  std::string shown;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x20 && byte < 0x7f) {
      shown += c;
    } else {
      char code[8];
      std::snprintf(code, sizeof code, "\\x%02x", byte);
      shown += code;
    }
  }
  return shown;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The lines a CI runner takes as a command: one that starts with "::"
// after blanks, and one holding "##[" anywhere. In the github format each
// line is the program's own command, whose properties no text can extend.
void ExpectNoRunnerCommand(const std::string& text, bool github) {
  static const std::regex own(
      "::(error|warning|notice) (file=[^,:]*,(line=[0-9]+,)?(col=[0-9]+,)?)?title=[^,:]*::.*");
  for (const std::string& line : Lines(text)) {
    SCOPED_TRACE(Visible(line));
    EXPECT_EQ(line.find("##["), std::string::npos);
    const std::size_t start = line.find_first_not_of(" \t");
    const bool command = start != std::string::npos && line.compare(start, 2, "::") == 0;
    if (github) {
      EXPECT_TRUE(std::regex_match(line, own));
    } else {
      EXPECT_FALSE(command);
    }
  }
}

// The cells of CSV `text`, quoted fields read as a spreadsheet reads them.
std::vector<std::string> CsvCells(const std::string& text) {
  std::vector<std::string> cells(1);
  bool quoted = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (quoted) {
      if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
        cells.back() += '"';
        ++i;
      } else if (c == '"') {
        quoted = false;
      } else {
        cells.back() += c;
      }
    } else if (c == '"') {
      quoted = true;
    } else if (c == ',' || c == '\n') {
      cells.emplace_back();
    } else if (c != '\r') {
      cells.back() += c;
    }
  }
  return cells;
}

// Every string in the JSON `text` that a person reads as the program's
// words (a message, a reason, a description) holds only what a terminal
// shows as it is, once the JSON escapes are read.
void ExpectReadableTexts(const boost::property_tree::ptree& tree) {
  for (const auto& child : tree) {
    if (child.second.empty()) {
      const std::string& key = child.first;
      if (key == "text" || key == "message" || key == "reason" || key == "markdown") {
        SCOPED_TRACE(key + ": " + Visible(child.second.data()));
        EXPECT_EQ(FaultIn(child.second.data(), false), "");
      }
    } else {
      ExpectReadableTexts(child.second);
    }
  }
}

enum class Form { kText, kJson, kGithub, kCsv, kHtml };

struct Invocation {
  const char* label;
  Form form;
  std::function<std::vector<std::string>(const std::string& h)> args;
};

class HostileText : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "ostra-hostile-XXXXXX").string();
    ASSERT_NE(mkdtemp(&pattern[0]), nullptr);
    dir_ = pattern;
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  // Writes the documents for `h`, NEW under a name made of `h`, and runs
  // each invocation, checking what it prints.
  void RunAll(const std::vector<Invocation>& invocations) {
    for (const Hostile& hostile : kHostile) {
      SCOPED_TRACE(hostile.label);
      const std::string& h = hostile.text;
      WriteAll(dir_ + "/old.xml", OldDocument());
      WriteAll(dir_ + "/" + h + ".xml", NewDocument(h));
      WriteAll(dir_ + "/" + h + ".named.xml", NamedDocument(h));
      WriteAll(dir_ + "/" + h + ".stale", "stale\n");
      // A contexts file cannot hold a line break, a ',', a ';' or a '#' in
      // a value.
      const bool declarable = h.find_first_of("\n\r,;#") == std::string::npos;
      WriteAll(dir_ + "/product.contexts", "platforms = win64, " +
                                               (declarable ? h : std::string("mac64")) +
                                               "\nlanguages = en_US\n");
      for (const Invocation& invocation : invocations) {
        SCOPED_TRACE(invocation.label);
        std::vector<std::string> args = invocation.args(h);
        for (std::string& arg : args) {
          if (arg == "NEW") arg = dir_ + "/" + h + ".xml";
          if (arg == "OLD") arg = dir_ + "/old.xml";
          if (arg == "MISSING") arg = dir_ + "/" + h + ".missing.xml";
          if (arg == "NAMED") arg = dir_ + "/" + h + ".named.xml";
          if (arg == "STALE") arg = dir_ + "/" + h + ".stale";
          if (arg == "CONTEXTS") arg = dir_ + "/product.contexts";
        }
        const ToolRun run = RunTool(dir_, args);
        ExpectInert(run, invocation.form);
      }
    }
  }

  static void ExpectInert(const ToolRun& run, Form form) {
    EXPECT_NE(run.exit, -1);
    EXPECT_NE((run.out + run.err).find("Approved"), std::string::npos)
        << Visible(run.out) << Visible(run.err);
    {
      SCOPED_TRACE("standard error");
      EXPECT_EQ(FaultIn(run.err, false), "") << Visible(run.err);
      ExpectNoRunnerCommand(run.err, false);
    }
    SCOPED_TRACE("standard output");
    EXPECT_EQ(FaultIn(run.out, form == Form::kCsv), "") << Visible(run.out);
    ExpectNoRunnerCommand(run.out, form == Form::kGithub);
    if (form == Form::kCsv) {
      for (const std::string& cell : CsvCells(run.out)) {
        SCOPED_TRACE(Visible(cell));
        EXPECT_TRUE(cell.empty() || std::string("=+-@\t\r").find(cell[0]) == std::string::npos);
      }
    }
    // A page shows markup from a document as text, never as elements.
    if (form == Form::kHtml) {
      EXPECT_EQ(run.out.find("<img"), std::string::npos) << Visible(run.out);
      EXPECT_EQ(run.out.find("<script>alert"), std::string::npos) << Visible(run.out);
    }
    if (form == Form::kJson) {
      boost::property_tree::ptree tree;
      std::istringstream in(run.out);
      ASSERT_NO_THROW(boost::property_tree::read_json(in, tree)) << Visible(run.out);
      ExpectReadableTexts(tree);
    }
  }

  std::string dir_;
};

TEST_F(HostileText, StaysInertInEvalAndQuery) {
  RunAll({
      {"eval", Form::kText,
       [](const std::string& h) {
         return std::vector<std::string>{"eval", "NEW", "--platform", h, "--language", h};
       }},
      {"eval json", Form::kJson,
       [](const std::string& h) {
         return std::vector<std::string>{"eval", "NEW", "--licensing", h, "--format", "json"};
       }},
      {"eval of a missing file", Form::kText,
       [](const std::string&) {
         return std::vector<std::string>{"eval", "MISSING"};
       }},
      {"eval with a wrong option value", Form::kText,
       [](const std::string& h) {
         return std::vector<std::string>{"eval", "NEW", "--options", h};
       }},
      {"eval with a wrong format", Form::kText,
       [](const std::string& h) {
         return std::vector<std::string>{"eval", "NEW", "--format", h};
       }},
      {"query", Form::kText,
       [](const std::string& h) {
         return std::vector<std::string>{"query", "NEW", h, h + "/Child", "Base", "--platform", h};
       }},
      {"query of a near path", Form::kText,
       [](const std::string& h) {
         return std::vector<std::string>{"query", "NEW", h + "x"};
       }},
      {"an unknown command", Form::kText,
       [](const std::string& h) {
         return std::vector<std::string>{h, "NEW"};
       }},
  });
}

TEST_F(HostileText, StaysInertInCodegen) {
  std::vector<Invocation> invocations;
  // The source itself, from a file whose name is `h`.
  for (const char* language : {"cpp", "c", "python", "typescript", "javascript"}) {
    const std::string name = language;
    invocations.push_back({language, Form::kText, [name](const std::string&) {
                             return std::vector<std::string>{"codegen", "NAMED", "--language", name,
                                                             "--no-builtin-lists"};
                           }});
  }
  for (const auto& format :
       {std::make_pair("--check of a stale file", Form::kText),
        std::make_pair("--check of a stale file, for GitHub", Form::kGithub)}) {
    const std::string name = format.second == Form::kGithub ? "github" : "text";
    invocations.push_back({format.first, format.second, [name](const std::string&) {
                             return std::vector<std::string>{
                                 "codegen",  "NAMED", "--language", "c",    "--no-builtin-lists",
                                 "--format", name,    "--check",    "STALE"};
                           }});
  }
  invocations.insert(
      invocations.end(),
      {
          {"codegen of a name that cannot be made", Form::kText,
           [](const std::string&) {
             return std::vector<std::string>{"codegen", "NEW", "--language", "cpp"};
           }},
          {"codegen --check, for GitHub", Form::kGithub,
           [](const std::string&) {
             return std::vector<std::string>{"codegen",  "NEW",    "--language", "c",
                                             "--format", "github", "--check",    "MISSING"};
           }},
          {"codegen with a wrong namespace", Form::kText,
           [](const std::string& h) {
             return std::vector<std::string>{"codegen", "NEW",         "--language",
                                             "cpp",     "--namespace", h};
           }},
          {"codegen with a wrong prefix", Form::kText,
           [](const std::string& h) {
             return std::vector<std::string>{"codegen", "NEW", "--language", "c", "--prefix", h};
           }},
          {"codegen with a wrong language", Form::kText,
           [](const std::string& h) {
             return std::vector<std::string>{"codegen", "NEW", "--language", h};
           }},
      });
  RunAll(invocations);
}

TEST_F(HostileText, StaysInertInExplain) {
  RunAll({
      {"explain of the feature", Form::kText,
       [](const std::string& h) {
         return std::vector<std::string>{"explain", "NEW", h, "--platform", h, "--language", h};
       }},
      {"explain of its child", Form::kText,
       [](const std::string& h) {
         return std::vector<std::string>{"explain", "NEW", h + "/Child", "--platform", h};
       }},
      {"explain of the odd enabled value", Form::kText,
       [](const std::string&) {
         return std::vector<std::string>{"explain", "NEW", "Odd"};
       }},
      {"explain of a path not declared", Form::kText,
       [](const std::string& h) {
         return std::vector<std::string>{"explain", "NEW", h + "x", "--licensing", h};
       }},
  });
}

TEST_F(HostileText, StaysInertInMatrix) {
  std::vector<Invocation> invocations;
  const std::pair<const char*, Form> formats[] = {{"table", Form::kText},
                                                  {"compact", Form::kText},
                                                  {"csv", Form::kCsv},
                                                  {"json", Form::kJson},
                                                  {"html", Form::kHtml}};
  for (const auto& format : formats) {
    const std::string name = format.first;
    invocations.push_back({format.first, format.second, [name](const std::string& h) {
                             return std::vector<std::string>{
                                 "matrix",      "NEW", "--platforms", "win64," + h,
                                 "--languages", h,     "--licensing", h,
                                 "--format",    name};
                           }});
  }
  invocations.push_back({"declared contexts", Form::kCsv, [](const std::string&) {
                           return std::vector<std::string>{"matrix",   "NEW",      "--contexts",
                                                           "CONTEXTS", "--format", "csv"};
                         }});
  RunAll(invocations);
}

TEST_F(HostileText, StaysInertInDiff) {
  std::vector<Invocation> invocations;
  const std::pair<const char*, Form> formats[] = {{"table", Form::kText},
                                                  {"markdown", Form::kText},
                                                  {"github", Form::kGithub},
                                                  {"json", Form::kJson},
                                                  {"html", Form::kHtml}};
  for (const auto& format : formats) {
    const std::string name = format.first;
    for (const bool forward : {true, false}) {
      invocations.push_back({format.first, format.second, [name, forward](const std::string& h) {
                               return std::vector<std::string>{"diff",
                                                               forward ? "OLD" : "NEW",
                                                               forward ? "NEW" : "OLD",
                                                               "--platforms",
                                                               "win64," + h,
                                                               "--languages",
                                                               "en_US," + h,
                                                               "--format",
                                                               name};
                             }});
    }
  }
  RunAll(invocations);
}

// The formats of check's report, which refs shares.
const std::pair<const char*, Form> kReportFormats[] = {{"text", Form::kText},
                                                       {"json", Form::kJson},
                                                       {"sarif", Form::kJson},
                                                       {"github", Form::kGithub}};

TEST_F(HostileText, StaysInertInCheck) {
  std::vector<Invocation> invocations;
  for (const auto& format : kReportFormats) {
    const std::string name = format.first;
    invocations.push_back({format.first, format.second, [name](const std::string&) {
                             return std::vector<std::string>{
                                 "check",    "--no-config", "NEW", "--contexts",
                                 "CONTEXTS", "--format",    name};
                           }});
    invocations.push_back(
        {"a missing file", format.second, [name](const std::string&) {
           return std::vector<std::string>{"check", "--no-config", "MISSING", "--format", name};
         }});
    invocations.push_back({"standard input named", format.second, [name](const std::string& h) {
                             return std::vector<std::string>{
                                 "check", "--no-config", "-", "--stdin-filename",
                                 h,       "--format",    name};
                           }});
    invocations.push_back({"fix, dry run", format.second, [name](const std::string&) {
                             return std::vector<std::string>{"check",     "--no-config", "--fix",
                                                             "--dry-run", "NEW",         "--format",
                                                             name};
                           }});
  }
  RunAll(invocations);
}

// refs names a feature of NEW that no source mentions, and a literal asked
// for that nothing declares, at a file whose name is the hostile text.
TEST_F(HostileText, StaysInertInRefs) {
  std::vector<Invocation> invocations;
  for (const auto& format : kReportFormats) {
    const std::string name = format.first;
    invocations.push_back({format.first, format.second, [this, name](const std::string& h) {
                             const std::string sources = dir_ + "/src";
                             std::filesystem::remove_all(sources);
                             std::filesystem::create_directories(sources);
                             WriteAll(
                                 sources + "/" + h + ".cc",
                                 "bool f(M& m) { return m.IsFeatureEnabled(\"" + h + "\"); }\n");
                             return std::vector<std::string>{
                                 "refs",       "--no-config", "NEW",      "--source", sources,
                                 "--contexts", "CONTEXTS",    "--format", name};
                           }});
  }
  RunAll(invocations);
}

}  // namespace
