// refs: the feature paths host sources ask for against the paths the
// configurations declare, reported as check reports.

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <memory>

#include "check/check_report.h"
#include "check/configuration_files.h"
#include "cli/arguments.h"
#include "cli/commands.h"
#include "cli/input.h"
#include "cli/keep_until_exit.h"
#include "cli/text_output.h"
#include "model/contexts_file.h"
#include "model/document.h"
#include "refs/references.h"

namespace ostra_features {
namespace {

// The configuration files: each CONFIG, or those a folder holds.
std::vector<std::string> ConfigurationsOf(const std::vector<std::string>& configs) {
  std::vector<std::string> files;
  for (const std::string& config : configs) {
    // With an error_code the test does not throw: a path that is missing or cannot be examined
    // counts as no folder, is kept as a file, and is left to Document::Load.
    std::error_code error;
    if (!std::filesystem::is_directory(config, error)) {
      files.push_back(config);
      continue;
    }
    const std::vector<std::string> found = ConfigurationFilesIn(config);
    if (found.empty()) {
      throw InputError{config,
                       "holds no configuration file (an .xml file whose root element is Features)"};
    }
    // The order of the arguments is kept and repeats are not removed, so a file named both
    // directly and through its folder is listed twice.
    files.insert(files.end(), found.begin(), found.end());
  }
  return files;
}

// The source files of `root`, a file or a folder, sorted by path: files of
// a language the scan reads. Folders whose name starts with '.' are passed
// over, and symbolic links are not followed, as check's walk does.
std::vector<std::string> SourceFilesOf(const std::string& root) {
  namespace fs = std::filesystem;
  std::error_code error;
  // A root that is no folder is returned unfiltered, whatever its language; ScanFile does the
  // passing over.
  if (!fs::is_directory(root, error)) return {root};
  std::vector<std::string> files;
  fs::recursive_directory_iterator walk(root, fs::directory_options::none, error);
  if (error) throw InputError{root, error.message()};
  for (const fs::recursive_directory_iterator end; walk != end; walk.increment(error)) {
    if (error) throw InputError{root, error.message()};
    const fs::directory_entry& entry = *walk;
    const std::string name = entry.path().filename().string();
    // Tested before the other two because is_directory and is_regular_file look through a link to
    // its target, so a linked source file would otherwise be listed.
    if (entry.is_symlink(error)) continue;
    if (entry.is_directory(error)) {
      // Stops the descent into this one folder only. The root itself is never tested, so a root
      // whose own name starts with '.' is still walked.
      if (!name.empty() && name[0] == '.') walk.disable_recursion_pending();
      continue;
    }
    if (entry.is_regular_file(error) &&
        LanguageOfFile(entry.path().string()) != SourceLanguage::kNone) {
      files.push_back(entry.path().string());
    }
  }
  // Directory iteration has no specified order, and findings come out in the order scanned;
  // sorting keeps reports the same from run to run.
  std::sort(files.begin(), files.end());
  return files;
}

// Flattens an option that may be repeated and may hold a comma list each time: `--source a,b
// --source c` gives a, b, c. An option not given yields an empty list.
std::vector<std::string> AllValuesOf(const ParsedArguments& parsed, const std::string& option) {
  const auto found = parsed.allValues.find(option);
  if (found == parsed.allValues.end()) return {};
  std::vector<std::string> values;
  for (const std::string& list : found->second) {
    for (const std::string& value : SplitCommaList(list)) values.push_back(value);
  }
  return values;
}

// Returns the warnings and overwrites `errors` with the errors. A finding whose rule FindRule does
// not know counts as a warning, which matches how RunRefs filters.
std::size_t CountWarnings(const std::vector<ReportedFile>& files, std::size_t& errors) {
  std::size_t warnings = 0;
  errors = 0;
  for (const ReportedFile& file : files) {
    for (const Finding& finding : file.findings) {
      const RuleInfo* rule = FindRule(finding.rule);
      if (rule != nullptr && rule->severity == Severity::kError) {
        ++errors;
      } else {
        ++warnings;
      }
    }
  }
  return warnings;
}

}  // namespace

// Settles all options first, then loads the documents, scans the sources, filters the findings and
// prints them. The exit code comes from the counts, not from what was printed.
int RunRefs(const Arguments& args, std::ostream& out) {
  KnownOptions known;
  known.flags = {"strict", "quiet", "no-config"};
  known.withValue = {"source", "contexts",     "function", "prefix", "ignore",
                     "format", "max-warnings", "color",    "config"};
  const ParsedArguments parsed = ParseArguments(args, known);
  // Comes before the checks for CONFIG and --source, so help works without either. The comma
  // operator writes the text, then yields 0 as the exit code.
  if (parsed.help) return out << RefsHelp(), 0;
  if (parsed.positionals.empty()) throw UsageError("refs needs at least one CONFIG");
  const std::vector<std::string> sources = AllValuesOf(parsed, "source");
  if (sources.empty()) throw UsageError("refs needs at least one --source DIR");
  const std::string format = ReportFormat(parsed);
  const ProjectSettings project = ProjectSettingsFor(parsed);
  NameProjectFile(project, format, "refs");
  std::set<std::string> ignored = IgnoredRuleIds(parsed);
  // Rules ignored on the command line and in the project add up. Strict and quiet likewise hold if
  // either side sets them, whereas a max-warnings option replaces the project's value.
  ignored.insert(project.ignore.begin(), project.ignore.end());
  const bool strict = parsed.flags.count("strict") != 0 || project.strict;
  const bool quiet = parsed.flags.count("quiet") != 0 || project.quiet;
  const long maxWarnings =
      parsed.values.count("max-warnings") != 0 ? MaxWarningsOption(parsed) : project.maxWarnings;
  const bool colour = format == "text" && ReportInColour(parsed);

  RefsSettings settings;
  // Declared out here because the finder copies only the pointer in `settings`, so the object must
  // outlive it. The first source present is used alone, without merging: the option, the project's
  // contexts file, then the contexts in the project settings.
  DeclaredContexts contexts;
  const auto contextsFile = parsed.values.find("contexts");
  if (contextsFile != parsed.values.end()) {
    contexts = ReadContextsFile(contextsFile->second);
    settings.contexts = &contexts;
  } else if (!project.contextsFile.empty()) {
    contexts = ReadProjectContexts(project);
    settings.contexts = &contexts;
  } else if (project.hasContexts) {
    contexts = project.contexts;
    settings.contexts = &contexts;
  }
  settings.extraFunctions = AllValuesOf(parsed, "function");
  settings.prefixes = AllValuesOf(parsed, "prefix");

  std::vector<const Document*> documents;
  for (const std::string& config : ConfigurationsOf(parsed.positionals)) {
    // The finder keeps pointers to the documents, so each Load result needs a home that lasts
    // beyond this statement.
    documents.push_back(&KeepUntilExit(Document::Load(config)));
  }
  ReferenceFinder finder(documents, settings);
  // Each source file is read once, whole, and scanned once.
  for (const std::string& root : sources) {
    for (const std::string& file : SourceFilesOf(root))
      finder.ScanFile(file, ReadRegularFile(file));
  }

  // Asked for only after the last scan, since a feature counts as unused only when no source has
  // named it.
  std::vector<ReportedFile> files = finder.Findings(strict);
  std::size_t errors = 0;
  for (ReportedFile& file : files) {
    // Ignoring removes warnings only: an error stays even when its rule is in `ignored`.
    file.findings.erase(std::remove_if(file.findings.begin(), file.findings.end(),
                                       [&](const Finding& f) {
                                         const RuleInfo* rule = FindRule(f.rule);
                                         const bool error =
                                             rule != nullptr && rule->severity == Severity::kError;
                                         return !error && ignored.count(f.rule) != 0;
                                       }),
                        file.findings.end());
  }
  // Counted before quiet drops the warnings, so hidden ones still weigh on the exit code: with 3
  // warnings and a limit of 2, a quiet run prints none of them and still fails.
  const std::size_t warnings = CountWarnings(files, errors);
  if (quiet) {
    for (ReportedFile& file : files) {
      file.findings.erase(std::remove_if(file.findings.begin(), file.findings.end(),
                                         [](const Finding& f) {
                                           const RuleInfo* rule = FindRule(f.rule);
                                           return rule == nullptr ||
                                                  rule->severity != Severity::kError;
                                         }),
                          file.findings.end());
    }
  }
  PrintReport(files, format, colour, project.source, out);
  if (errors != 0) return kExitFindings;
  // A negative limit means no limit. The limit itself is allowed: with 2, two warnings pass and
  // three fail.
  if (maxWarnings >= 0 && warnings > static_cast<std::size_t>(maxWarnings)) {
    ReportGateFailure(std::to_string(warnings) + (warnings == 1 ? " warning" : " warnings") +
                          ", more than max-warnings " + std::to_string(maxWarnings) + " allows",
                      format, out);
    return kExitFindings;
  }
  // Strict fails on a single remaining warning, even one within max-warnings.
  return warnings != 0 && strict ? kExitFindings : kExitSuccess;
}

}  // namespace ostra_features
