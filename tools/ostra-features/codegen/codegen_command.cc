// codegen: source that names every feature path the configurations declare
// and the built-in lists hold, so that the compiler catches a mistyped
// path; and --check, which tells whether a generated file is still what
// the configurations give.

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <set>
#include <string>

#include "cli/arguments.h"
#include "cli/commands.h"
#include "cli/input.h"
#include "cli/text_output.h"
#include "codegen/declared_paths.h"
#include "codegen/source_writers.h"
#include "model/document.h"

namespace ostra_features {
namespace {

bool IsIdentifier(const std::string& text, bool emptyAllowed) {
  if (text.empty()) return emptyAllowed;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
    if (!letter && !(i != 0 && c >= '0' && c <= '9')) return false;
  }
  return true;
}

void CheckNamespace(const std::string& name) {
  std::size_t start = 0;
  while (true) {
    const std::size_t end = name.find("::", start);
    if (!IsIdentifier(name.substr(start, end - start), false)) {
      throw UsageError("--namespace " + Quoted(name) +
                       " is not a C++ namespace name (identifiers joined by '::')");
    }
    if (end == std::string::npos) return;
    start = end + 2;
  }
}

WriterSettings SettingsFrom(const ParsedArguments& parsed) {
  WriterSettings settings;
  const auto language = parsed.values.find("language");
  if (language == parsed.values.end()) {
    throw UsageError("--language is required: cpp, c, python, typescript or javascript");
  }
  if (!LanguageNamed(language->second, settings.language)) {
    throw UsageError("unknown --language " + Quoted(language->second) +
                     ": cpp, c, python, typescript or javascript");
  }
  std::string command = "ostra-features codegen --language " + language->second;
  const auto ns = parsed.values.find("namespace");
  if (ns != parsed.values.end()) {
    if (settings.language != Language::kCpp) throw UsageError("--namespace is for --language cpp");
    CheckNamespace(ns->second);
    settings.cppNamespace = ns->second;
    command += " --namespace " + ns->second;
  }
  const auto prefix = parsed.values.find("prefix");
  if (prefix != parsed.values.end()) {
    if (settings.language == Language::kCpp) throw UsageError("--prefix is not for --language cpp");
    if (!IsIdentifier(prefix->second, true)) {
      throw UsageError(
          "--prefix " + Quoted(prefix->second) +
          " cannot start an identifier (ASCII letters, digits and '_', no digit first)");
    }
    settings.prefix = prefix->second;
    settings.prefixGiven = true;
    command += " --prefix " + (prefix->second.empty() ? std::string("''") : prefix->second);
  }
  settings.builtInLists = parsed.flags.count("no-builtin-lists") == 0;
  if (!settings.builtInLists) command += " --no-builtin-lists";
  for (const std::string& config : parsed.positionals) {
    const std::size_t slash = config.find_last_of("/\\");
    command += ' ' + ShowName(slash == std::string::npos ? config : config.substr(slash + 1));
  }
  settings.command = command;
  return settings;
}

// A problem in check's forms: "FILE:LINE: error: PATH: MESSAGE [RULE]" as
// text, a workflow command for GitHub.
std::string ProblemLine(const NamingProblem& problem, bool github) {
  const std::string text =
      (problem.path.empty() ? std::string() : ShowName(problem.path) + ": ") + problem.message;
  if (github) {
    std::string line = "::error file=" + GithubEscaped(problem.origin.source, true);
    if (problem.origin.line != 0) line += ",line=" + std::to_string(problem.origin.line);
    return line + ",title=" + GithubEscaped(problem.rule, true) +
           "::" + GithubEscaped(text, false) + "\n";
  }
  std::string line = ShowName(problem.origin.source);
  if (problem.origin.line != 0) line += ':' + std::to_string(problem.origin.line);
  line += ": error: ";
  if (!problem.path.empty()) line += ShowName(problem.path) + ": ";
  return line + Inert(problem.message) + " [" + problem.rule + "]\n";
}

// In the order of the inputs, each by line; the built-in lists last.
void SortByPlace(std::vector<NamingProblem>& problems, const std::vector<std::string>& sources) {
  const auto rank = [&sources](const NamingProblem& problem) {
    const auto found = std::find(sources.begin(), sources.end(), problem.origin.source);
    return std::make_pair(found - sources.begin(), problem.origin.line);
  };
  std::stable_sort(
      problems.begin(), problems.end(),
      [&rank](const NamingProblem& a, const NamingProblem& b) { return rank(a) < rank(b); });
}

void WriteFile(const std::string& path, const std::string& text) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  if (file) file << text;
  if (file) file.close();
  if (!file) throw InputError{path, SystemReason(errno)};
}

std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

// Whether `line` of a generated file is a comment, in any of the languages
// (a Python comment's '#' has a space after it, a C directive's none).
bool IsComment(const std::string& line) {
  return line.compare(0, 2, "//") == 0 || line.compare(0, 2, "/*") == 0 ||
         line.compare(0, 2, "# ") == 0;
}

// The path each line of an older generated file is about: the string
// literal a line of code holds, and for a comment the path of the code it
// stands above; empty for lines about none.
std::vector<std::string> PathsOfLines(const std::vector<std::string>& lines) {
  std::vector<std::string> paths(lines.size());
  std::string below;
  for (std::size_t i = lines.size(); i-- > 0;) {
    if (IsComment(lines[i])) {
      paths[i] = below;
      continue;
    }
    const std::size_t open = lines[i].find('"');
    const std::size_t close = open == std::string::npos ? open : lines[i].find('"', open + 1);
    below = close == std::string::npos ? "" : lines[i].substr(open + 1, close - open - 1);
    paths[i] = below;
  }
  return paths;
}

// A line of generated source without its comment marks.
std::string Uncommented(std::string line) {
  for (const char* mark : {"// ", "/* ", "# "}) {
    if (line.compare(0, std::char_traits<char>::length(mark), mark) == 0) {
      line.erase(0, std::char_traits<char>::length(mark));
      break;
    }
  }
  if (line.size() >= 3 && line.compare(line.size() - 3, 3, " */") == 0)
    line.resize(line.size() - 3);
  return line;
}

// What differs between the generated file `file` (its text `old`) and what
// codegen writes now, path by path: a path no longer declared and a path
// whose lines changed at their line in `file`, a path it lacks at none.
std::vector<NamingProblem> StaleFindings(const std::string& file, const std::string& old,
                                         const GeneratedSource& fresh) {
  const std::vector<std::string> oldLines = SplitLines(old);
  const std::vector<std::string> newLines = SplitLines(fresh.text);
  const std::vector<std::string> oldPaths = PathsOfLines(oldLines);
  const std::set<std::string> inOld(oldPaths.begin(), oldPaths.end());
  const std::set<std::string> inNew(fresh.pathOfLine.begin(), fresh.pathOfLine.end());
  // The lines of each side that the other lacks.
  std::multiset<std::string> unmatchedNew(newLines.begin(), newLines.end());
  std::vector<std::size_t> onlyOld;
  for (std::size_t i = 0; i < oldLines.size(); ++i) {
    const auto same = unmatchedNew.find(oldLines[i]);
    if (same == unmatchedNew.end()) {
      onlyOld.push_back(i);
    } else {
      unmatchedNew.erase(same);
    }
  }
  // The first line written now that the old file lacks, for each path.
  std::map<std::string, std::string> nowWritten;
  for (std::size_t i = 0; i < newLines.size(); ++i) {
    const auto line = unmatchedNew.find(newLines[i]);
    if (line == unmatchedNew.end()) continue;
    unmatchedNew.erase(line);
    nowWritten.emplace(fresh.pathOfLine[i], newLines[i]);
  }
  std::vector<NamingProblem> findings;
  std::set<std::string> reported;
  for (const std::size_t i : onlyOld) {
    const std::string& path = oldPaths[i];
    if (!reported.insert(path).second) continue;
    const PathOrigin at{file, static_cast<unsigned>(i + 1)};
    if (path.empty()) {
      findings.push_back({at, codegen_rules::kStaleFile, "", "differs from what codegen writes"});
    } else if (inNew.count(path) == 0) {
      findings.push_back({at, codegen_rules::kStaleFile, path, "no longer declared"});
    } else {
      const auto now = nowWritten.find(path);
      findings.push_back({at, codegen_rules::kStaleFile, path,
                          now == nowWritten.end()
                              ? "changed"
                              : "changed; codegen now writes: " + Uncommented(now->second)});
    }
  }
  for (const auto& [path, line] : nowWritten) {
    if (reported.count(path) != 0) continue;
    reported.insert(path);
    if (path.empty()) {
      findings.push_back(
          {{file, 0}, codegen_rules::kStaleFile, "", "differs from what codegen writes"});
    } else if (inOld.count(path) == 0) {
      findings.push_back(
          {{file, 0}, codegen_rules::kStaleFile, path, "missing: the configuration declares it"});
    }
  }
  if (findings.empty() && old != fresh.text) {
    findings.push_back(
        {{file, 0}, codegen_rules::kStaleFile, "", "differs from what codegen writes"});
  }
  return findings;
}

}  // namespace

int RunCodegen(const Arguments& args, std::ostream& out) {
  KnownOptions known;
  known.withValue = {"language", "output", "check", "namespace", "prefix", "format"};
  known.flags = {"no-builtin-lists"};
  const ParsedArguments parsed = ParseArguments(args, known);
  if (parsed.help) {
    out << CodegenHelp();
    return kExitSuccess;
  }
  if (parsed.positionals.empty()) throw UsageError("name at least one CONFIG");
  const bool checking = parsed.values.count("check") != 0;
  if (checking && parsed.values.count("output") != 0) {
    throw UsageError("--check reads a generated file, --output writes one: give one of them");
  }
  const WriterSettings settings = SettingsFrom(parsed);
  const auto format = parsed.values.find("format");
  const std::string formatName = format == parsed.values.end() ? "text" : format->second;
  if (formatName != "text" && formatName != "github") {
    throw UsageError("--format must be 'text' or 'github', not " + Quoted(formatName));
  }
  // GitHub reads its commands from standard output, where the file would
  // go; none is written when there is one to read. The words around them
  // go to standard error.
  const bool github = formatName == "github";
  std::ostream& findingsOut = github ? out : std::cerr;
  std::ostream& summaryOut = github ? std::cerr : out;

  DeclaredPaths paths;
  std::vector<std::unique_ptr<Document>> documents;
  for (const std::string& config : parsed.positionals) {
    documents.push_back(Document::Load(config));
    paths.AddDocument(*documents.back());
  }
  if (settings.builtInLists) paths.AddBuiltInLists();

  std::vector<NamingProblem> problems = paths.problems();
  const std::vector<NamingProblem> naming = FindNamingProblems(paths, settings);
  problems.insert(problems.end(), naming.begin(), naming.end());
  SortByPlace(problems, paths.sources());
  if (!problems.empty()) {
    for (const NamingProblem& problem : problems) findingsOut << ProblemLine(problem, github);
    std::cerr << "ostra-features codegen: " << problems.size()
              << (problems.size() == 1 ? " error" : " errors") << "; nothing written\n";
    return kExitFindings;
  }
  const GeneratedSource source = WriteSource(paths, settings);
  if (checking) {
    const std::string& file = parsed.values.at("check");
    const std::string old = ReadWholeInput(file);
    const std::vector<NamingProblem> stale = StaleFindings(file, old, source);
    for (const NamingProblem& finding : stale) out << ProblemLine(finding, github);
    if (stale.empty()) {
      summaryOut << ShowName(file) << ": up to date\n";
      return kExitSuccess;
    }
    summaryOut << ShowName(file) << ": out of date; make it again with " << settings.command
               << " --output " << ShowName(file) << '\n';
    return kExitFindings;
  }
  const auto output = parsed.values.find("output");
  if (output == parsed.values.end() || output->second == "-") {
    out << source.text;
  } else {
    WriteFile(output->second, source.text);
  }
  return kExitSuccess;
}

}  // namespace ostra_features
