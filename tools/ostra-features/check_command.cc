// check: the reader's verdict on each document, then everything in it that
// the library will skip silently, that can never take effect, or that
// other XML tools refuse, as text, JSON or SARIF.

#include <algorithm>
#include <iostream>
#include <set>

#include "arguments.h"
#include "commands.h"
#include "contexts_file.h"
#include "document.h"
#include "input.h"
#include "keep_until_exit.h"
#include "lint.h"
#include "state/feature_manager_impl.h"
#include "text_output.h"
#include "well_formed.h"

namespace ostra_features {
namespace {

// The findings of one input, or the reason it could not be read.
struct CheckedFile {
  std::string source;
  std::vector<Finding> findings;
  // Set when loading threw InputError. The findings then stay empty, so JSON and SARIF output hold
  // nothing for the file; the message on stderr and exit status 2 tell of it.
  bool unreadable = false;
  // Kept apart from the findings, because a rejected document makes the run exit with 2 even when
  // --ignore has removed all its findings.
  bool rejected = false;
};

// An id that FindRule does not know counts as a warning. PrintText tells errors by the first
// letter of this result, so the two words must go on differing there.
const char* SeverityName(const char* rule) {
  const RuleInfo* info = FindRule(rule);
  return info != nullptr && info->severity == Severity::kError ? "error" : "warning";
}

bool ComesFirst(const Finding& a, const Finding& b) {
  if (a.position.line != b.position.line) return a.position.line < b.position.line;
  return a.position.column < b.position.column;
}

// What the library's reader and the strict parser find in text that the
// reader rejected: the cause often shows as a mismatched end tag first.
std::vector<Finding> RejectedFindings(const DocumentRejected& rejected) {
  // Column 0 means that only the line is known, and the printers then leave the column out or
  // write it as 0.
  std::vector<Finding> findings{{Position{static_cast<unsigned>(rejected.line), 0},
                                 rules::kRejected, "",
                                 "the library's reader rejects the document: " + rejected.message}};
  // No Document came out of the load, so the tags are scanned again from the text that the
  // exception carries.
  const std::vector<Finding> endTags = EndTagFindings(ScanTags(rejected.text).mismatches);
  findings.insert(findings.end(), endTags.begin(), endTags.end());
  const std::vector<Finding> strict = WellFormednessFindings(rejected.text);
  findings.insert(findings.end(), strict.begin(), strict.end());
  return findings;
}

std::vector<Finding> AcceptedFindings(const Document& document, const LintSettings& settings) {
  // Returns before the strict parser and the lint run, so this is the only finding for such input.
  if (document.noConfiguration()) {
    // Not a document at all to a host: the case that switches everything on.
    return {{Position{}, rules::kNoConfiguration, "",
             "the input is empty: a host given it has no configuration, and every feature "
             "reads on"}};
  }
  std::vector<Finding> findings = WellFormednessFindings(document.text());
  const std::vector<Finding> endTags = EndTagFindings(document.lines().mismatches());
  findings.insert(findings.end(), endTags.begin(), endTags.end());
  // LintDocument reads these records after BuildManager has been given their address, so the build
  // has to come first.
  LoadRecords& records = KeepUntilExit(std::make_unique<LoadRecords>());
  KeepUntilExit(document.BuildManager(HostContext{}, &records));
  const std::vector<Finding> lint = LintDocument(document, records, settings);
  findings.insert(findings.end(), lint.begin(), lint.end());
  return findings;
}

CheckedFile CheckOne(const std::string& config, const LintSettings& settings,
                     const std::set<std::string>& ignored) {
  CheckedFile file;
  file.source = config == kStdinArgument ? kStdinName : config;
  try {
    const Document& document = KeepUntilExit(Document::Load(config));
    file.findings = AcceptedFindings(document, settings);
  } catch (const InputError& error) {
    // Goes to stderr and not into the report, so that JSON or SARIF written to the output stream
    // stays parseable.
    std::cerr << "ostra-features: " << error.source << ": error: " << error.reason << '\n';
    file.unreadable = true;
    return file;
  } catch (const DocumentRejected& rejected) {
    file.rejected = true;
    file.findings = RejectedFindings(rejected);
  }
  // Rejected documents reach this point too. The filter looks at the rule id only, not the
  // severity, so an ignored rule that is an error is dropped as well.
  file.findings.erase(std::remove_if(file.findings.begin(), file.findings.end(),
                                     [&](const Finding& f) { return ignored.count(f.rule) != 0; }),
                      file.findings.end());
  // The findings arrive as one list after another (strict parser, end tags, lint), each starting
  // again from its own first line; sorting merges them into document order.
  std::stable_sort(file.findings.begin(), file.findings.end(), ComesFirst);
  return file;
}

std::string Location(const std::string& source, const Position& position) {
  std::string location = source;
  if (position.line != 0) location += ':' + std::to_string(position.line);
  if (position.line != 0 && position.column != 0) location += ':' + std::to_string(position.column);
  return location;
}

void PrintText(const std::vector<CheckedFile>& files, std::ostream& out) {
  for (const CheckedFile& file : files) {
    // Without this skip the empty findings of an unreadable file would be summed up as "no
    // warnings".
    if (file.unreadable) continue;
    std::size_t errors = 0;
    for (const Finding& finding : file.findings) {
      const char* severity = SeverityName(finding.rule);
      if (severity[0] == 'e') ++errors;
      out << Location(file.source, finding.position) << ": " << severity << ": "
          << (finding.path.empty() ? std::string() : ShowName(finding.path) + ": ")
          << finding.message << " [" << finding.rule << "]\n";
    }
    // Each finding is either an error or a warning, so this cannot go below zero. Five findings
    // with two errors end in "2 errors, 3 warnings"; a single error alone ends in "1 error".
    const std::size_t warnings = file.findings.size() - errors;
    out << file.source << ": ";
    if (file.findings.empty()) out << "no warnings";
    if (errors != 0) out << errors << (errors == 1 ? " error" : " errors");
    if (errors != 0 && warnings != 0) out << ", ";
    if (warnings != 0) out << warnings << (warnings == 1 ? " warning" : " warnings");
    out << '\n';
  }
}

void PrintJson(const std::vector<CheckedFile>& files, std::ostream& out) {
  out << "{\n  \"diagnostics\": [";
  // Lives outside both loops, since the findings of all files share one array: the comma depends
  // on whether anything was written before, in this file or an earlier one.
  bool first = true;
  for (const CheckedFile& file : files) {
    for (const Finding& finding : file.findings) {
      out << (first ? "\n" : ",\n") << "    {\"file\": " << JsonString(file.source)
          << ", \"line\": " << finding.position.line << ", \"column\": " << finding.position.column
          << ", \"severity\": \"" << SeverityName(finding.rule) << "\", \"rule\": \""
          << finding.rule << "\", \"feature\": " << JsonString(finding.path)
          << ", \"message\": " << JsonString(finding.message) << "}";
      first = false;
    }
  }
  out << (first ? "]\n}\n" : "\n  ]\n}\n");
}

// A file name as a relative URI reference: unreserved characters and '/'
// as they are, every other byte percent-encoded.
std::string UriOf(const std::string& path) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string uri;
  for (const char c : path) {
    // A plain char may be negative for bytes from 0x80 up, which std::isalnum does not accept and
    // which would index kHex out of range. As unsigned, 0xC3 becomes "%C3" and a space "%20".
    const auto byte = static_cast<unsigned char>(c);
    if (std::isalnum(byte) != 0 || c == '-' || c == '.' || c == '_' || c == '~' || c == '/') {
      uri += c;
    } else {
      uri += '%';
      uri += kHex[byte >> 4];
      uri += kHex[byte & 0xF];
    }
  }
  return uri;
}

// SARIF 2.1.0, as code-scanning services read it.
void PrintSarif(const std::vector<CheckedFile>& files, std::ostream& out) {
  const std::vector<RuleInfo>& rules = AllRules();
  out << "{\n  \"version\": \"2.1.0\",\n"
      << "  \"$schema\": "
         "\"https://docs.oasis-open.org/sarif/sarif/v2.1.0/errata01/os/schemas/"
         "sarif-schema-2.1.0.json\",\n"
      << "  \"runs\": [\n    {\n      \"tool\": {\n        \"driver\": {\n"
      << "          \"name\": \"ostra-features\",\n          \"rules\": [";
  // The rules are written in the order of AllRules, which the ruleIndex of each result below
  // relies on.
  for (std::size_t i = 0; i < rules.size(); ++i) {
    out << (i == 0 ? "\n" : ",\n") << "            {\"id\": \"" << rules[i].id
        << "\", \"shortDescription\": {\"text\": " << JsonString(rules[i].summary)
        << "}, \"defaultConfiguration\": {\"level\": \""
        << (rules[i].severity == Severity::kError ? "error" : "warning") << "\"}}";
  }
  out << "\n          ]\n        }\n      },\n      \"results\": [";
  bool first = true;
  for (const CheckedFile& file : files) {
    for (const Finding& finding : file.findings) {
      // The position in AllRules, counted from 0. Making a std::string of the id compares the
      // characters, not the pointers. A finding must carry a listed rule: for any other the index
      // would equal the number of rules, one past the last.
      const auto index =
          std::find_if(rules.begin(), rules.end(),
                       [&](const RuleInfo& rule) { return std::string(rule.id) == finding.rule; }) -
          rules.begin();
      // The JSON output has a "feature" member of its own; here the path goes in front of the
      // message instead.
      const std::string text =
          finding.path.empty() ? finding.message : finding.path + ": " + finding.message;
      out << (first ? "\n" : ",\n") << "        {\"ruleId\": \"" << finding.rule
          << "\", \"ruleIndex\": " << index << ", \"level\": \"" << SeverityName(finding.rule)
          << "\", \"message\": {\"text\": " << JsonString(text)
          << "}, \"locations\": [{\"physicalLocation\": {\"artifactLocation\": {\"uri\": "
          << JsonString(UriOf(file.source)) << "}";
      // SARIF counts lines and columns from 1, so a 0 must not be written: without a line the
      // result points at the file as a whole.
      if (finding.position.line != 0) {
        out << ", \"region\": {\"startLine\": " << finding.position.line;
        if (finding.position.column != 0) out << ", \"startColumn\": " << finding.position.column;
        out << "}";
      }
      out << "}}]}";
      first = false;
    }
  }
  out << (first ? "]\n" : "\n      ]\n") << "    }\n  ]\n}\n";
}

}  // namespace

// Options are checked in full before the first document is read, so a usage error leaves no
// partial report. The report is printed only once all documents have been checked.
int RunCheck(const Arguments& args, std::ostream& out) {
  KnownOptions known;
  known.flags.insert("strict");
  known.withValue = {"contexts", "ignore", "format"};
  const ParsedArguments parsed = ParseArguments(args, known);
  // Comes before the check for a CONFIG, so that help can be asked for without naming one.
  if (parsed.help) return out << CheckHelp(), 0;
  if (parsed.positionals.empty()) throw UsageError("check needs at least one CONFIG");
  const auto format = parsed.values.find("format");
  const std::string formatName = format == parsed.values.end() ? "text" : format->second;
  if (formatName != "text" && formatName != "json" && formatName != "sarif") {
    throw UsageError("--format must be 'text', 'json' or 'sarif', not '" + formatName + "'");
  }
  std::set<std::string> ignored;
  // Reads allValues, not values, so that a repeated --ignore adds up: "--ignore A,B --ignore C"
  // ignores three rules.
  const auto ignoreLists = parsed.allValues.find("ignore");
  if (ignoreLists != parsed.allValues.end()) {
    for (const std::string& list : ignoreLists->second) {
      for (const std::string& rule : SplitCommaList(list)) {
        // A misspelt id stops the run; otherwise it would match no finding and quietly ignore
        // nothing.
        if (FindRule(rule) == nullptr) throw UsageError("--ignore: no rule '" + rule + "'");
        ignored.insert(rule);
      }
    }
  }
  // Declared at this level because settings keeps a pointer to it, which has to stay valid through
  // the loop over the documents.
  DeclaredContexts contexts;
  LintSettings settings;
  const auto contextsFile = parsed.values.find("contexts");
  if (contextsFile != parsed.values.end()) {
    contexts = ReadContextsFile(contextsFile->second);
    settings.contexts = &contexts;
  }

  std::vector<CheckedFile> files;
  bool failed = false;
  bool anyFinding = false;
  // A document that fails does not end the loop; the others are still checked and reported.
  for (const std::string& config : parsed.positionals) {
    files.push_back(CheckOne(config, settings, ignored));
    failed = failed || files.back().unreadable || files.back().rejected;
    anyFinding = anyFinding || !files.back().findings.empty();
  }
  if (formatName == "json") {
    PrintJson(files, out);
  } else if (formatName == "sarif") {
    PrintSarif(files, out);
  } else {
    PrintText(files, out);
  }
  // Failure outranks --strict: one unreadable or rejected document gives 2 whatever the rest hold.
  // Otherwise findings left after --ignore give 1 with --strict, and 0 without it.
  if (failed) return 2;
  return anyFinding && parsed.flags.count("strict") != 0 ? 1 : 0;
}

}  // namespace ostra_features
