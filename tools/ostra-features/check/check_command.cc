// check: the reader's verdict on each document, then everything in it that
// the library will skip silently, that can never take effect, or that
// other XML tools refuse, as text, JSON or SARIF.

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <memory>
#include <set>
#include <utility>

#include <unistd.h>

#include "check/check_report.h"
#include "check/configuration_files.h"
#include "check/encoding.h"
#include "check/entity_uses.h"
#include "check/fix_effects.h"
#include "check/fixes.h"
#include "check/lint.h"
#include "check/merge_conflicts.h"
#include "check/project_file.h"
#include "check/suppressions.h"
#include "check/well_formed.h"
#include "cli/arguments.h"
#include "cli/commands.h"
#include "cli/input.h"
#include "cli/keep_until_exit.h"
#include "cli/suggestions.h"
#include "cli/text_output.h"
#include "model/contexts_file.h"
#include "model/document.h"
#include "state/feature_manager_impl.h"

namespace ostra_features {
namespace {

// What --fix did with the fix of one finding.
struct FixReport {
  enum class Outcome {
    kMade,           // it keeps every answer
    kMadeUnsafe,     // it changes answers, and --unsafe-fixes asked for such
    kUnsafeNotMade,  // it changes answers
    kNotMade,        // the text would be refused, or read otherwise
  };
  Finding finding;  // at its place in the file as it was
  Outcome outcome = Outcome::kMade;
  // The answers it changes, or why it is not made.
  std::vector<std::string> notes;
};

// The findings of one input, or the reason it could not be read.
struct CheckedFile {
  std::string source;
  std::vector<Finding> findings;
  bool unreadable = false;
  std::string unreadableReason;
  bool rejected = false;
  std::size_t hiddenWarnings = 0;  // the warnings --quiet left out
  std::string text;                // the bytes checked
  std::vector<FixReport> fixes;    // what --fix did (or would do) with each fix
  bool dryRun = false;             // the fixes are only shown
  std::string diff;                // under --fix --dry-run
  // Standard input fixed: the text for standard output.
  bool fixedToOutput = false;
  std::string output;
};

// How check was asked to run.
struct CheckSettings {
  LintSettings lint;
  std::set<std::string> ignored;
  std::string stdinName = kStdinName;
  bool strict = false;
  bool quiet = false;
  bool fix = false;
  bool dryRun = false;
  bool followLinks = false;  // --fix-follow-links
  bool unsafeFixes = false;  // --unsafe-fixes
  // Whether the checked bytes are kept with the findings, for --fix and
  // for SARIF's fixes; a copy of every document costs memory otherwise.
  bool keepText = false;
};

bool IsError(const Finding& finding) {
  const RuleInfo* info = FindRule(finding.rule);
  return info != nullptr && info->severity == Severity::kError;
}

const char* SeverityName(const char* rule) {
  const RuleInfo* info = FindRule(rule);
  return info != nullptr && info->severity == Severity::kError ? "error" : "warning";
}

bool ComesFirst(const Finding& a, const Finding& b) {
  if (a.position.line != b.position.line) return a.position.line < b.position.line;
  return a.position.column < b.position.column;
}

// What the strict parser and the checks of the text itself find: its
// encoding, merge-conflict markers, entity references the reader keeps.
std::vector<Finding> TextFindings(const std::string& text) {
  const StrictReading strict = ReadStrictly(text);
  std::vector<Finding> findings = EncodingFindings(text);
  const std::vector<Finding> markers = MergeConflictFindings(text);
  findings.insert(findings.end(), markers.begin(), markers.end());
  findings.insert(findings.end(), strict.findings.begin(), strict.findings.end());
  const std::vector<Finding> entities = EntityFindings(text, strict.declaredEntities);
  findings.insert(findings.end(), entities.begin(), entities.end());
  return findings;
}

// Text that starts with a merge-conflict marker is ignored by the reader,
// but the marker's own finding says what it is.
void DropTextAtConflictMarkers(std::vector<Finding>& findings) {
  std::set<unsigned> markerLines;
  for (const Finding& finding : findings) {
    if (std::strcmp(finding.rule, rules::kMergeConflict) == 0)
      markerLines.insert(finding.position.line);
  }
  if (markerLines.empty()) return;
  findings.erase(std::remove_if(findings.begin(), findings.end(),
                                [&](const Finding& f) {
                                  return std::strcmp(f.rule, rules::kIgnoredText) == 0 &&
                                         f.position.column == 1 &&
                                         markerLines.count(f.position.line) != 0;
                                }),
                 findings.end());
}

// The place at which the library's reader rejects the text, as an editor
// numbers it (the document gives it so).
Position RejectedPlace(const DocumentRejected& rejected) {
  return Position{static_cast<unsigned>(rejected.line), static_cast<unsigned>(rejected.column)};
}

// What the library's reader and the strict parser find in text that the
// reader rejected: the cause often shows as a mismatched end tag first.
std::vector<Finding> RejectedFindings(const DocumentRejected& rejected) {
  std::vector<Finding> findings{{RejectedPlace(rejected), rules::kRejected, "",
                                 "the library's reader rejects the document: " + rejected.message}};
  const std::vector<Finding> endTags = EndTagFindings(ScanTags(rejected.text).mismatches);
  findings.insert(findings.end(), endTags.begin(), endTags.end());
  const std::vector<Finding> text = TextFindings(rejected.text);
  findings.insert(findings.end(), text.begin(), text.end());
  return findings;
}

std::vector<Finding> AcceptedFindings(const Document& document, const LintSettings& settings) {
  if (document.noConfiguration()) {
    // Not a document at all to a host: the case that switches everything on.
    return {{Position{}, rules::kNoConfiguration, "",
             "the input is empty: a host given it has no configuration, and every feature "
             "reads on"}};
  }
  std::vector<Finding> findings = TextFindings(document.text());
  const std::vector<Finding> endTags = EndTagFindings(document.lines().mismatches());
  findings.insert(findings.end(), endTags.begin(), endTags.end());
  LoadRecords& records = KeepUntilExit(std::make_unique<LoadRecords>());
  KeepUntilExit(document.BuildManager(HostContext{}, &records));
  const std::vector<Finding> lint = LintDocument(document, records, settings);
  findings.insert(findings.end(), lint.begin(), lint.end());
  DropTextAtConflictMarkers(findings);
  return findings;
}

// A file that could not be read, or written, said so on standard error.
CheckedFile Unreadable(const std::string& source, const std::string& reason) {
  std::cerr << ErrorLine(source, 0, reason);
  CheckedFile file;
  file.source = source;
  file.unreadable = true;
  file.unreadableReason = reason;
  return file;
}

// Checks `config`, or, when `text` is given, that text as if it were the
// file's.
CheckedFile CheckDocument(const std::string& config, const std::string* text,
                          const CheckSettings& settings) {
  CheckedFile file;
  file.source = config == kStdinArgument ? settings.stdinName : config;
  std::string checked;
  try {
    const Document& document = KeepUntilExit(
        text != nullptr ? Document::FromText(*text, file.source) : Document::Load(config));
    file.findings = AcceptedFindings(document, settings.lint);
    checked = document.text();
  } catch (const InputError& error) {
    return Unreadable(file.source, error.reason);
  } catch (const DocumentRejected& rejected) {
    file.rejected = true;
    file.findings = RejectedFindings(rejected);
    checked = rejected.text;
  }
  if (settings.keepText) file.text = checked;
  ApplySuppressions(checked, settings.strict, file.findings);
  // A rejected document is never silenced: a host given it gets no
  // configuration at all, whatever a reviewer chose to overlook.
  file.findings.erase(std::remove_if(file.findings.begin(), file.findings.end(),
                                     [&](const Finding& f) {
                                       return !IsError(f) && settings.ignored.count(f.rule) != 0;
                                     }),
                      file.findings.end());
  if (settings.quiet) {
    file.hiddenWarnings = static_cast<std::size_t>(std::count_if(
        file.findings.begin(), file.findings.end(), [](const Finding& f) { return !IsError(f); }));
    file.findings.erase(std::remove_if(file.findings.begin(), file.findings.end(),
                                       [](const Finding& f) { return !IsError(f); }),
                        file.findings.end());
  }
  std::stable_sort(file.findings.begin(), file.findings.end(), ComesFirst);
  return file;
}

// A message on one line, whatever its parts held, and inert.
std::string OneLine(std::string message) {
  std::replace(message.begin(), message.end(), '\n', ' ');
  std::replace(message.begin(), message.end(), '\r', ' ');
  return Inert(message);
}

CheckedFile CheckOne(const std::string& config, const CheckSettings& settings) {
  return CheckDocument(config, nullptr, settings);
}

CheckedFile CheckText(const std::string& text, const std::string& config,
                      const CheckSettings& settings) {
  return CheckDocument(config, &text, settings);
}

// The findings of a round, each offering its fix only if `kept` holds it.
std::vector<Finding> OnlyFixesOf(const std::vector<Finding>& findings,
                                 const std::vector<std::size_t>& kept) {
  std::vector<Finding> only = findings;
  for (std::size_t i = 0; i < only.size(); ++i) {
    if (std::find(kept.begin(), kept.end(), i) == kept.end()) only[i].fix = {};
  }
  return only;
}

// The offset in the file as it was of `offset` in the text that `rounds`
// of edits made of it.
std::size_t OffsetInOriginal(const std::vector<std::vector<Edit>>& rounds, std::size_t round,
                             std::size_t offset) {
  if (offset == Position::kNoOffset) return offset;
  while (round-- > 0) offset = OffsetBefore(rounds[round], offset);
  return offset;
}

// The positions of fixes weighed after the first round are in a text
// earlier rounds had changed; the report gives every one in the file as
// it was, so each is traced back through the edits of the rounds before.
void PlaceInOriginal(const std::string& original, const std::vector<std::vector<Edit>>& rounds,
                     const std::vector<std::size_t>& roundOf, std::vector<FixReport>& reports) {
  std::vector<std::pair<std::size_t, std::size_t>> moved;  // (offset, index)
  for (std::size_t i = 0; i < reports.size(); ++i) {
    const std::size_t offset = reports[i].finding.position.offset;
    if (roundOf[i] == 0 || offset == Position::kNoOffset) continue;
    moved.emplace_back(OffsetInOriginal(rounds, roundOf[i], offset), i);
  }
  std::sort(moved.begin(), moved.end());
  PositionCounter positions(original);
  for (const auto& entry : moved) {
    reports[entry.second].finding.position = positions.At(entry.first);
  }
}

// What becomes of the fix of `finding`, whose effect is `effect`.
FixReport Weigh(const Finding& finding, FixEffect effect, const CheckSettings& settings) {
  FixReport report;
  report.finding = finding;
  if (!effect.refusal.empty()) {
    report.outcome = FixReport::Outcome::kNotMade;
    report.notes.push_back(std::move(effect.refusal));
  } else if (!effect.changes.empty()) {
    report.outcome =
        settings.unsafeFixes ? FixReport::Outcome::kMadeUnsafe : FixReport::Outcome::kUnsafeNotMade;
    for (std::string& change : effect.changes) report.notes.push_back("it changes " + change);
  }
  return report;
}

bool IsMade(const FixReport& report) {
  return report.outcome == FixReport::Outcome::kMade ||
         report.outcome == FixReport::Outcome::kMadeUnsafe;
}

// --fix: repairs the file in place and checks it again, or, with
// --dry-run, shows the repairs as a diff and changes nothing; standard
// input, fixed, goes to standard output. Each fix is made on top of those
// made before it and weighed against the text they made: one whose text
// the strict parser or the library's reader would refuse, or read
// otherwise than the fix says, is never made, and one that changes any
// answer only under --unsafe-fixes.
CheckedFile CheckAndFix(const std::string& config, const CheckSettings& settings) {
  if (!settings.fix || config.empty()) return CheckOne(config, settings);
  const bool fromStdin = config == kStdinArgument;
  // The file is opened once, and its bytes as read then are what is
  // checked, fixed and, if it is still so, replaced.
  std::unique_ptr<FixableFile> target;
  if (!fromStdin) {
    try {
      target = std::make_unique<FixableFile>(FixableFile::Open(config, settings.followLinks));
    } catch (const InputError& error) {
      return Unreadable(config, error.reason);
    }
  }
  const CheckedFile first =
      fromStdin ? CheckOne(config, settings) : CheckText(target->text(), config, settings);
  if (first.unreadable) return first;
  // A repair can bring more to light (a document rejected for a missing
  // '/' is linted once it loads), so fixing goes on in rounds, as long as
  // a round repairs something; the bound only guards against a loop.
  constexpr int kMaxRounds = 10;
  const std::string original = first.text;
  CheckedFile file = first;
  FixedState current(original, file.source);
  std::vector<FixReport> reports;
  std::vector<std::size_t> roundOf;       // the round that weighed each
  std::vector<std::vector<Edit>> rounds;  // the edits of each round
  // The fixes weighed and not made, by place in the file as it was, so
  // that a later round, which finds them again, does not weigh them again.
  std::set<std::pair<std::size_t, std::string>> declined;
  for (int round = 0; round < kMaxRounds; ++round) {
    const std::string base = current.text();
    const std::vector<Finding>& offered = file.findings;
    std::vector<std::size_t> order;
    for (std::size_t i = 0; i < offered.size(); ++i) {
      if (!EditsOf(base, offered[i]).empty()) order.push_back(i);
    }
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
      return offered[a].position.offset < offered[b].position.offset;
    });
    std::vector<std::size_t> taken;
    for (const std::size_t i : order) {
      const std::pair<std::size_t, std::string> place{
          OffsetInOriginal(rounds, rounds.size(), offered[i].position.offset),
          std::string(offered[i].rule) + '\n' + offered[i].fix.to};
      if (declined.count(place) != 0) continue;
      std::vector<std::size_t> trial = taken;
      trial.push_back(i);
      FixedText made = ApplyFixes(base, OnlyFixesOf(offered, trial));
      FixEffect effect;
      if (made.fixed.size() != trial.size()) {
        effect.refusal = "its edit overlaps another fix's";
      }
      std::unique_ptr<FixedState> next;
      if (effect.refusal.empty()) {
        next = std::make_unique<FixedState>(std::move(made.text), file.source);
        effect = EffectOfFix(current, *next, offered[i].fix.kind == Fix::Kind::kCloseTag,
                             settings.lint.contexts);
      }
      reports.push_back(Weigh(offered[i], std::move(effect), settings));
      roundOf.push_back(rounds.size());
      if (IsMade(reports.back())) {
        taken.push_back(i);
        current = std::move(*next);
      } else {
        declined.insert(place);
      }
    }
    if (taken.empty()) break;
    rounds.push_back(ApplyFixes(base, OnlyFixesOf(offered, taken)).edits);
    file = CheckText(current.text(), config, settings);
  }
  PlaceInOriginal(original, rounds, roundOf, reports);
  const std::string& text = current.text();
  if (settings.dryRun) {
    CheckedFile shown = first;
    shown.diff = UnifiedDiff(shown.source, original, text);
    shown.fixes = std::move(reports);
    shown.dryRun = true;
    return shown;
  }
  if (fromStdin) {
    file.fixedToOutput = true;
    file.output = text;
  } else if (text != original) {
    try {
      target->Replace(text);
    } catch (const InputError& error) {
      return Unreadable(file.source, error.reason);
    }
  }
  file.fixes = std::move(reports);
  return file;
}

std::string Location(const std::string& source, const Position& position) {
  std::string location = ShowName(source);
  if (position.line != 0) location += ':' + std::to_string(position.line);
  if (position.line != 0 && position.column != 0) location += ':' + std::to_string(position.column);
  return location;
}

// The escape sequences of a colour terminal, or nothing.
struct Colours {
  bool on = false;
  std::string Paint(const char* code, const std::string& text) const {
    return on ? "\033[" + std::string(code) + "m" + text + "\033[0m" : text;
  }
};

// "FILE:LINE:COLUMN: fixed: ..." and, indented below, the answers the fix
// changes or why it is not made.
void PrintFixReport(const CheckedFile& file, const FixReport& report, const Colours& colours,
                    std::ostream& out) {
  const char* label = "";
  const char* colour = "1;32";
  switch (report.outcome) {
    case FixReport::Outcome::kMade:
      label = file.dryRun ? "would fix:" : "fixed:";
      break;
    case FixReport::Outcome::kMadeUnsafe:
      label = file.dryRun ? "would fix (unsafe):" : "fixed (unsafe):";
      colour = "1;35";
      break;
    case FixReport::Outcome::kUnsafeNotMade:
      label = "unsafe fix not made (--unsafe-fixes makes it):";
      colour = "1;35";
      break;
    case FixReport::Outcome::kNotMade:
      label = "fix not made:";
      colour = "1;33";
      break;
  }
  const Finding& finding = report.finding;
  out << colours.Paint("1", Location(file.source, finding.position) + ":") << ' '
      << colours.Paint(colour, label) << ' '
      << (finding.path.empty() ? std::string() : ShowName(finding.path) + ": ")
      << OneLine(finding.message) << ' '
      << colours.Paint("2", "[" + std::string(finding.rule) + "]") << '\n';
  for (const std::string& note : report.notes) out << "  " << OneLine(note) << '\n';
}

void PrintText(const std::vector<CheckedFile>& files, const Colours& colours, std::ostream& out) {
  for (const CheckedFile& file : files) {
    if (file.unreadable) continue;
    out << file.diff;
    for (const FixReport& report : file.fixes) PrintFixReport(file, report, colours, out);
    std::size_t errors = 0;
    for (const Finding& finding : file.findings) {
      const char* severity = SeverityName(finding.rule);
      if (severity[0] == 'e') ++errors;
      out << colours.Paint("1", Location(file.source, finding.position) + ":") << ' '
          << colours.Paint(severity[0] == 'e' ? "1;31" : "1;33", std::string(severity) + ":") << ' '
          << (finding.path.empty() ? std::string() : ShowName(finding.path) + ": ")
          << OneLine(finding.message) << ' '
          << colours.Paint("2", "[" + std::string(finding.rule) + "]") << '\n';
    }
    const std::size_t warnings = file.findings.size() - errors;
    out << ShowName(file.source) << ": ";
    if (file.findings.empty()) out << (file.hiddenWarnings != 0 ? "no errors" : "no warnings");
    if (errors != 0) out << errors << (errors == 1 ? " error" : " errors");
    if (errors != 0 && warnings != 0) out << ", ";
    if (warnings != 0) out << warnings << (warnings == 1 ? " warning" : " warnings");
    if (file.hiddenWarnings != 0) {
      out << " (" << file.hiddenWarnings << (file.hiddenWarnings == 1 ? " warning" : " warnings")
          << " not shown)";
    }
    out << '\n';
  }
}

void PrintGithub(const std::vector<CheckedFile>& files, std::ostream& out) {
  for (const CheckedFile& file : files) {
    if (file.unreadable) {
      out << "::error file=" << GithubEscaped(file.source, true)
          << ",title=ostra-features::" << GithubEscaped(file.unreadableReason, false) << '\n';
      continue;
    }
    for (const Finding& finding : file.findings) {
      out << "::" << SeverityName(finding.rule) << " file=" << GithubEscaped(file.source, true);
      if (finding.position.line != 0) out << ",line=" << finding.position.line;
      if (finding.position.column != 0) out << ",col=" << finding.position.column;
      const std::string text =
          finding.path.empty() ? finding.message : ShowName(finding.path) + ": " + finding.message;
      out << ",title=" << GithubEscaped(finding.rule, true) << "::" << GithubEscaped(text, false)
          << '\n';
    }
  }
}

// `projectFile`, the project file read, is left out when there is none.
void PrintJson(const std::vector<CheckedFile>& files, const std::string& projectFile,
               std::ostream& out) {
  out << "{\n";
  if (!projectFile.empty()) out << "  \"projectFile\": " << JsonString(projectFile) << ",\n";
  out << "  \"diagnostics\": [";
  bool first = true;
  for (const CheckedFile& file : files) {
    for (const Finding& finding : file.findings) {
      out << (first ? "\n" : ",\n") << "    {\"file\": " << JsonString(file.source)
          << ", \"line\": " << finding.position.line << ", \"column\": " << finding.position.column
          << ", \"severity\": \"" << SeverityName(finding.rule) << "\", \"rule\": \""
          << finding.rule << "\", \"feature\": " << JsonString(finding.path)
          << ", \"message\": " << JsonString(Inert(finding.message)) << "}";
      first = false;
    }
  }
  out << (first ? "]" : "\n  ]");
  // A file that could not be read has no findings to list, but a reader of
  // the object must still learn of it, as the exit code says.
  bool firstUnreadable = true;
  for (const CheckedFile& file : files) {
    if (!file.unreadable) continue;
    out << (firstUnreadable ? ",\n  \"unreadable\": [\n" : ",\n")
        << "    {\"file\": " << JsonString(file.source)
        << ", \"reason\": " << JsonString(Inert(file.unreadableReason)) << "}";
    firstUnreadable = false;
  }
  out << (firstUnreadable ? "\n}\n" : "\n  ]\n}\n");
}

// A file name as a URI: a relative reference, or, for an absolute path, a
// file URI (a relative reference must not begin with '/'); unreserved
// characters and '/' as they are, every other byte percent-encoded.
std::string UriOf(const std::string& path) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string uri = !path.empty() && path[0] == '/' ? "file://" : "";
  for (const char c : path) {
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

// "unknown-attribute" as "UnknownAttribute": SARIF's rule names are
// identifiers apart from the ids.
std::string RuleName(const std::string& id) {
  std::string name;
  bool upper = true;
  for (const char c : id) {
    if (c == '-') {
      upper = true;
      continue;
    }
    name += upper ? static_cast<char>(std::toupper(static_cast<unsigned char>(c))) : c;
    upper = false;
  }
  return name;
}

std::string RuleHelpUri(const std::string& id) {
  return std::string(OSTRA_DOCS_URI) + "#rule-" + id;
}

// A rule's summary and what its severity means for a CI job, which is what
// a code-scanning service shows beside an alert.
std::string FullDescription(const RuleInfo& rule) {
  const std::string id = rule.id;
  const std::string command = rule.command;
  if (rule.severity == Severity::kError) {
    return std::string(rule.summary) + " An error: " + command + " fails (exit " +
           std::to_string(command == "check" ? kExitRejected : kExitFindings) +
           "), and no option or comment silences it.";
  }
  return std::string(rule.summary) + " A warning: " + command +
         " fails under --strict or beyond --max-warnings; --ignore " + id +
         ", or <!-- ostra-features: ignore " + id + " --> on the line before, silences it.";
}

void PrintSarifRules(std::ostream& out) {
  const std::vector<RuleInfo>& rules = AllRules();
  for (std::size_t i = 0; i < rules.size(); ++i) {
    const std::string id = rules[i].id;
    const std::string uri = RuleHelpUri(id);
    out << (i == 0 ? "\n" : ",\n") << "            {\"id\": \"" << id << "\", \"name\": \""
        << (rules[i].name != nullptr ? std::string(rules[i].name) : RuleName(id))
        << "\", \"shortDescription\": {\"text\": " << JsonString(rules[i].summary)
        << "}, \"fullDescription\": {\"text\": " << JsonString(FullDescription(rules[i]))
        << "}, \"help\": {\"text\": "
        << JsonString("What " + id + " finds, with examples, and how to mend it: " + uri + ".")
        << ", \"markdown\": "
        << JsonString("What `" + id +
                      "` finds, with examples, and how to mend it: [the rule in "
                      "the documentation](" +
                      uri + ").")
        << "}, \"helpUri\": " << JsonString(uri) << ", \"defaultConfiguration\": {\"level\": \""
        << (rules[i].severity == Severity::kError ? "error" : "warning") << "\"}}";
  }
}

// A result always has a region, as code-scanning services expect; one on
// the document as a whole points at its first line.
void PrintSarifLocation(const std::string& source, const Position& position, bool result,
                        std::ostream& out) {
  out << "[{\"physicalLocation\": {\"artifactLocation\": {\"uri\": " << JsonString(UriOf(source))
      << "}";
  if (position.line != 0 || result) {
    out << ", \"region\": {\"startLine\": " << (position.line != 0 ? position.line : 1);
    if (position.column != 0) out << ", \"startColumn\": " << position.column;
    out << "}";
  }
  out << "}}]";
}

// The repair --fix would make, as SARIF's fixes: each edit a replacement
// of a region given in code points, the run's column kind.
void PrintSarifFix(const CheckedFile& file, const Finding& finding, std::ostream& out) {
  const std::vector<Edit> edits = EditsOf(file.text, finding);
  if (edits.empty()) return;
  out << ", \"fixes\": [{\"description\": {\"text\": "
      << JsonString(Inert(finding.fix.kind == Fix::Kind::kCloseTag
                              ? "write <" + finding.fix.from + " .../>"
                              : "replace '" + finding.fix.from + "' with '" + finding.fix.to + "'"))
      << "}, \"artifactChanges\": [{\"artifactLocation\": {\"uri\": "
      << JsonString(UriOf(file.source)) << "}, \"replacements\": [";
  PositionCounter positions(file.text);
  for (std::size_t i = 0; i < edits.size(); ++i) {
    const Position start = positions.At(edits[i].offset);
    const Position end = positions.At(edits[i].offset + edits[i].length);
    out << (i == 0 ? "" : ", ") << "{\"deletedRegion\": {\"startLine\": " << start.line
        << ", \"startColumn\": " << start.column << ", \"endLine\": " << end.line
        << ", \"endColumn\": " << end.column
        << "}, \"insertedContent\": {\"text\": " << JsonString(edits[i].replacement) << "}}";
  }
  out << "]}]}]";
}

// One invocation: successful unless a file could not be read, each such
// file a notification.
void PrintSarifInvocation(const std::vector<CheckedFile>& files, std::ostream& out) {
  const bool allRead = std::none_of(files.begin(), files.end(),
                                    [](const CheckedFile& file) { return file.unreadable; });
  out << "      \"invocations\": [\n        {\"executionSuccessful\": "
      << (allRead ? "true" : "false");
  if (!allRead) {
    out << ", \"toolExecutionNotifications\": [";
    bool first = true;
    for (const CheckedFile& file : files) {
      if (!file.unreadable) continue;
      out << (first ? "" : ", ") << "{\"level\": \"error\", \"message\": {\"text\": "
          << JsonString(ShowName(file.source) + ": " + Inert(file.unreadableReason))
          << "}, \"locations\": ";
      PrintSarifLocation(file.source, Position{}, false, out);
      out << "}";
      first = false;
    }
    out << "]";
  }
  out << "}\n      ],\n";
}

// SARIF 2.1.0, as code-scanning services read it.
void PrintSarif(const std::vector<CheckedFile>& files, std::ostream& out) {
  const std::vector<RuleInfo>& rules = AllRules();
  out << "{\n  \"version\": \"2.1.0\",\n"
      << "  \"$schema\": "
         "\"https://docs.oasis-open.org/sarif/sarif/v2.1.0/errata01/os/schemas/"
         "sarif-schema-2.1.0.json\",\n"
      << "  \"runs\": [\n    {\n      \"tool\": {\n        \"driver\": {\n"
      << "          \"name\": \"ostra-features\",\n"
      << "          \"version\": \"" << OSTRA_VERSION << "\",\n"
      << "          \"semanticVersion\": \"" << OSTRA_VERSION << "\",\n"
      << "          \"informationUri\": " << JsonString(OSTRA_DOCS_URI) << ",\n"
      << "          \"rules\": [";
  PrintSarifRules(out);
  out << "\n          ]\n        }\n      },\n";
  PrintSarifInvocation(files, out);
  out << "      \"columnKind\": \"unicodeCodePoints\",\n      \"results\": [";
  bool first = true;
  for (const CheckedFile& file : files) {
    for (const Finding& finding : file.findings) {
      const auto index =
          std::find_if(rules.begin(), rules.end(),
                       [&](const RuleInfo& rule) { return std::string(rule.id) == finding.rule; }) -
          rules.begin();
      const std::string text =
          (finding.path.empty() ? "" : ShowName(finding.path) + ": ") + Inert(finding.message);
      out << (first ? "\n" : ",\n") << "        {\"ruleId\": \"" << finding.rule
          << "\", \"ruleIndex\": " << index << ", \"level\": \"" << SeverityName(finding.rule)
          << "\", \"message\": {\"text\": " << JsonString(text) << "}, \"locations\": ";
      PrintSarifLocation(file.source, finding.position, true, out);
      PrintSarifFix(file, finding, out);
      out << "}";
      first = false;
    }
  }
  out << (first ? "]\n" : "\n      ]\n") << "    }\n  ]\n}\n";
}

// Whether the text output is coloured: --color=always|never, or for auto
// (the default) a terminal, no NO_COLOR in the environment, and a TERM
// other than "dumb", the name of a terminal that shows only text.
bool WantsColour(const ParsedArguments& parsed) {
  const auto colour = parsed.values.find("color");
  const std::string mode = colour == parsed.values.end() ? "auto" : colour->second;
  if (mode == "always") return true;
  if (mode == "never") return false;
  if (mode != "auto") {
    throw UsageError("--color must be 'auto', 'always' or 'never', not '" + mode + "'");
  }
  const char* noColour = std::getenv("NO_COLOR");
  if (noColour != nullptr && noColour[0] != '\0') return false;
  const char* term = std::getenv("TERM");
  if (term != nullptr && std::string(term) == "dumb") return false;
  return isatty(STDOUT_FILENO) != 0;
}

std::set<std::string> IgnoredRules(const ParsedArguments& parsed) {
  std::set<std::string> ignored;
  const auto ignoreLists = parsed.allValues.find("ignore");
  if (ignoreLists == parsed.allValues.end()) return ignored;
  std::vector<std::string> ids;
  for (const RuleInfo& rule : AllRules()) ids.emplace_back(rule.id);
  for (const std::string& list : ignoreLists->second) {
    for (const std::string& rule : SplitCommaList(list)) {
      if (FindRule(rule) == nullptr) {
        throw UsageError("--ignore: no rule '" + rule + "'" + DidYouMean(rule, ids));
      }
      ignored.insert(rule);
    }
  }
  return ignored;
}

// --max-warnings N: a count of 0 or more.
long MaxWarnings(const ParsedArguments& parsed) {
  const auto given = parsed.values.find("max-warnings");
  if (given == parsed.values.end()) return -1;
  const std::string& text = given->second;
  if (text.empty() || text.size() > 9 ||
      text.find_first_not_of("0123456789") != std::string::npos) {
    throw UsageError("--max-warnings needs a count of 0 or more, not '" + text + "'");
  }
  return std::stol(text);
}

// The project file: --config FILE, none under --no-config, else the one
// found from the first document (from the name --stdin-filename gives
// standard input, or the current folder).
ProjectSettings ProjectOf(const ParsedArguments& parsed) {
  if (parsed.flags.count("no-config") != 0) return {};
  const auto named = parsed.values.find("config");
  if (named != parsed.values.end()) return ReadProjectFile(named->second);
  std::string first = parsed.positionals.front();
  if (first == kStdinArgument) {
    const auto stdinName = parsed.values.find("stdin-filename");
    first = stdinName != parsed.values.end() ? stdinName->second : kStdinArgument;
  }
  // A folder is looked for from itself, as a document in it would be.
  std::error_code error;
  if (first != kStdinArgument && std::filesystem::is_directory(first, error)) {
    first = (std::filesystem::path(first) / kProjectFileName).string();
  }
  const std::string found = FindProjectFile(first);
  // The file found comes with the documents, so, like the contexts file it
  // names, it is read only if it is a regular file.
  return found.empty() ? ProjectSettings{} : ParseProjectFile(ReadRegularFile(found), found);
}

// A project file changes what check reports and how it exits, so the run
// says which one it read: in JSON as a member, else as a note on standard
// error, which leaves the report as it is.
void NameTheProjectFile(const ProjectSettings& project, const std::string& format,
                        const char* command = "check") {
  if (project.source.empty() || format == "json") return;
  std::cerr << "ostra-features " << command << ": note: using the project file "
            << ShowName(project.source) << '\n';
}

// The files check reads: each CONFIG as given, and in place of a folder
// the configuration files within it. `walked` tells whether any folder
// was given, for the total that follows the report then.
std::vector<std::string> FilesToCheck(const std::vector<std::string>& configs, bool& walked) {
  std::vector<std::string> files;
  walked = false;
  for (const std::string& config : configs) {
    std::error_code error;
    if (config == kStdinArgument || !std::filesystem::is_directory(config, error)) {
      files.push_back(config);
      continue;
    }
    const std::vector<std::string> found = ConfigurationFilesIn(config);
    // A job that checks nothing passes for one that found nothing amiss.
    if (found.empty()) {
      throw InputError{config,
                       "holds no configuration file (an .xml file whose root element is Features)"};
    }
    files.insert(files.end(), found.begin(), found.end());
    walked = true;
  }
  return files;
}

// The last line of a text report on folders: the files and what they hold.
void PrintTotal(const std::vector<CheckedFile>& files, std::size_t warnings, bool quiet,
                std::ostream& out) {
  std::size_t errors = 0;
  for (const CheckedFile& file : files) {
    if (file.unreadable) ++errors;
    errors += static_cast<std::size_t>(
        std::count_if(file.findings.begin(), file.findings.end(), IsError));
  }
  out << "total: " << files.size() << (files.size() == 1 ? " file, " : " files, ") << errors
      << (errors == 1 ? " error, " : " errors, ") << warnings
      << (warnings == 1 ? " warning" : " warnings")
      << (quiet && warnings != 0 ? " (not shown)" : "") << '\n';
}

// Why the run fails although no file was rejected: a line after the text
// report, an annotation for the runner, and for the formats a program
// reads, a line on standard error, which leaves their output as it is.
void SayWhyTheGateFails(const std::string& reason, const std::string& format, std::ostream& out) {
  if (format == "text") {
    out << reason << '\n';
  } else if (format == "github") {
    out << "::error title=ostra-features::" << GithubEscaped(reason, false) << '\n';
  } else {
    std::cerr << "ostra-features: " << reason << '\n';
  }
}

// `text` as lines of at most `width` columns after `indent`, broken at
// spaces.
void WriteWrapped(const std::string& text, std::size_t indent, std::size_t width,
                  std::ostream& out) {
  std::size_t lineLength = 0;
  std::size_t begin = 0;
  while (begin < text.size()) {
    std::size_t end = text.find(' ', begin);
    if (end == std::string::npos) end = text.size();
    const std::size_t word = end - begin;
    if (lineLength != 0 && lineLength + 1 + word > width) {
      out << '\n';
      lineLength = 0;
    }
    out << (lineLength == 0 ? std::string(indent, ' ') : std::string(" "))
        << text.substr(begin, word);
    lineLength += (lineLength == 0 ? 0 : 1) + word;
    begin = end + 1;
  }
  out << '\n';
}

// The rules by id with what each reports, from the table that --ignore,
// the suppressions and the SARIF rules read.
void WriteRuleList(std::ostream& out) {
  out << "\nrules (--ignore and suppressions take the ids; docs/cli.md tells each):\n";
  for (const RuleInfo& rule : AllRules()) {
    out << "  " << rule.id << (rule.severity == Severity::kError ? " (error)" : "") << '\n';
    WriteWrapped(rule.summary, 6, 73, out);
  }
}

}  // namespace

void PrintReport(const std::vector<ReportedFile>& reported, const std::string& format, bool colour,
                 const std::string& projectFile, std::ostream& out) {
  std::vector<CheckedFile> files;
  for (const ReportedFile& file : reported) {
    files.emplace_back();
    files.back().source = file.source;
    files.back().findings = file.findings;
  }
  if (format == "json") {
    PrintJson(files, projectFile, out);
  } else if (format == "sarif") {
    PrintSarif(files, out);
  } else if (format == "github") {
    PrintGithub(files, out);
  } else {
    Colours colours;
    colours.on = colour;
    PrintText(files, colours, out);
  }
}

std::string ReportFormat(const ParsedArguments& parsed) {
  const auto format = parsed.values.find("format");
  const std::string name = format == parsed.values.end() ? "text" : format->second;
  if (name != "text" && name != "json" && name != "sarif" && name != "github") {
    throw UsageError("--format must be 'text', 'json', 'sarif' or 'github', not '" + name + "'");
  }
  return name;
}

bool ReportInColour(const ParsedArguments& parsed) { return WantsColour(parsed); }

std::set<std::string> IgnoredRuleIds(const ParsedArguments& parsed) { return IgnoredRules(parsed); }

long MaxWarningsOption(const ParsedArguments& parsed) { return MaxWarnings(parsed); }

ProjectSettings ProjectSettingsFor(const ParsedArguments& parsed) { return ProjectOf(parsed); }

void NameProjectFile(const ProjectSettings& project, const std::string& format,
                     const char* command) {
  NameTheProjectFile(project, format, command);
}

void ReportGateFailure(const std::string& reason, const std::string& format, std::ostream& out) {
  SayWhyTheGateFails(reason, format, out);
}

int RunCheck(const Arguments& args, std::ostream& out) {
  KnownOptions known;
  known.flags = {"strict",           "quiet",       "no-config", "fix", "dry-run",
                 "fix-follow-links", "unsafe-fixes"};
  known.withValue = {"contexts", "ignore",         "format", "max-warnings",
                     "color",    "stdin-filename", "config"};
  const ParsedArguments parsed = ParseArguments(args, known);
  if (parsed.help) {
    out << CheckHelp();
    WriteRuleList(out);
    return 0;
  }
  if (parsed.positionals.empty()) throw UsageError("check needs at least one CONFIG");
  const auto format = parsed.values.find("format");
  const std::string formatName = format == parsed.values.end() ? "text" : format->second;
  if (formatName != "text" && formatName != "json" && formatName != "sarif" &&
      formatName != "github") {
    throw UsageError("--format must be 'text', 'json', 'sarif' or 'github', not '" + formatName +
                     "'");
  }
  const ProjectSettings project = ProjectOf(parsed);
  NameTheProjectFile(project, formatName);
  CheckSettings settings;
  settings.ignored = IgnoredRules(parsed);
  settings.ignored.insert(project.ignore.begin(), project.ignore.end());
  settings.strict = parsed.flags.count("strict") != 0 || project.strict;
  settings.quiet = parsed.flags.count("quiet") != 0 || project.quiet;
  settings.fix = parsed.flags.count("fix") != 0;
  settings.dryRun = parsed.flags.count("dry-run") != 0;
  settings.followLinks = parsed.flags.count("fix-follow-links") != 0;
  settings.unsafeFixes = parsed.flags.count("unsafe-fixes") != 0;
  settings.keepText = settings.fix || formatName == "sarif";
  if (settings.dryRun && !settings.fix) throw UsageError("--dry-run goes with --fix");
  if (settings.followLinks && !settings.fix) {
    throw UsageError("--fix-follow-links goes with --fix");
  }
  if (settings.unsafeFixes && !settings.fix) throw UsageError("--unsafe-fixes goes with --fix");
  const long maxWarnings =
      parsed.values.count("max-warnings") != 0 ? MaxWarnings(parsed) : project.maxWarnings;
  Colours colours;
  colours.on = formatName == "text" && WantsColour(parsed);
  const auto stdinName = parsed.values.find("stdin-filename");
  if (stdinName != parsed.values.end()) settings.stdinName = stdinName->second;
  DeclaredContexts contexts;
  const auto contextsFile = parsed.values.find("contexts");
  if (contextsFile != parsed.values.end()) {
    contexts = ReadContextsFile(contextsFile->second);
    settings.lint.contexts = &contexts;
  } else if (!project.contextsFile.empty()) {
    contexts = ReadProjectContexts(project);
    settings.lint.contexts = &contexts;
  } else if (project.hasContexts) {
    contexts = project.contexts;
    settings.lint.contexts = &contexts;
  }

  std::vector<CheckedFile> files;
  bool unreadable = false;
  bool rejected = false;
  // The warnings --quiet leaves out of the report count all the same: the
  // gates are the job's, the report the reader's.
  std::size_t warnings = 0;
  bool walked = false;
  for (const std::string& config : FilesToCheck(parsed.positionals, walked)) {
    files.push_back(CheckAndFix(config, settings));
    unreadable = unreadable || files.back().unreadable;
    rejected = rejected || files.back().rejected;
    warnings += files.back().hiddenWarnings;
    for (const Finding& finding : files.back().findings) warnings += IsError(finding) ? 0 : 1;
  }
  // Standard input fixed goes to standard output, and the report to
  // standard error, as a filter's does.
  const bool textToOutput =
      std::any_of(files.begin(), files.end(), [](const CheckedFile& f) { return f.fixedToOutput; });
  std::ostream& report = textToOutput ? std::cerr : out;
  if (formatName == "json") {
    PrintJson(files, project.source, report);
  } else if (formatName == "sarif") {
    PrintSarif(files, report);
  } else if (formatName == "github") {
    PrintGithub(files, report);
  } else {
    PrintText(files, colours, report);
    if (walked) PrintTotal(files, warnings, settings.quiet, report);
  }
  for (const CheckedFile& file : files) {
    if (file.fixedToOutput) out << file.output;
  }
  if (unreadable) return kExitTrouble;
  if (rejected) return kExitRejected;
  if (maxWarnings >= 0 && warnings > static_cast<std::size_t>(maxWarnings)) {
    const std::string limit =
        parsed.values.count("max-warnings") != 0
            ? "--max-warnings " + std::to_string(maxWarnings)
            : "max-warnings = " + std::to_string(maxWarnings) + " in " + ShowName(project.source);
    SayWhyTheGateFails(std::to_string(warnings) + (warnings == 1 ? " warning" : " warnings") +
                           ", more than " + limit + " allows",
                       formatName, report);
    return kExitFindings;
  }
  return warnings != 0 && settings.strict ? kExitFindings : kExitSuccess;
}

}  // namespace ostra_features
