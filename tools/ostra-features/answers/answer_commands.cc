// eval, query, matrix and diff: the library's answers, as a host gets them.

#include <algorithm>
#include <iostream>
#include <memory>
#include <ostream>
#include <unordered_set>

#include "cli/arguments.h"
#include "cli/commands.h"
#include "cli/keep_until_exit.h"
#include "cli/suggestions.h"
#include "cli/text_output.h"
#include "compare/comparison.h"
#include "compare/html_page.h"
#include "model/contexts_file.h"
#include "model/document.h"
#include "model/host_session.h"

namespace ostra_features {
namespace {

KnownOptions ContextOptions() {
  KnownOptions known;
  known.withValue = ContextOptionNames();
  return known;
}

void PrintEvalTable(const HostSession& host, std::ostream& out) {
  Table table;
  table.AddRow({"FEATURE", "STATE", "PROPERTIES"});
  for (const std::string& path : host.declaredPaths()) {
    table.AddRow(
        {ShowName(path), OnOff(host.IsEnabled(path)), FormatProperties(host.Properties(path))});
  }
  table.Print(out);
}

void PrintEvalJson(const HostSession& host, const HostContext& context, std::ostream& out) {
  const std::vector<std::string>& paths = host.declaredPaths();
  out << "{\n  \"context\": {\"platform\": " << JsonString(context.platform)
      << ", \"language\": " << JsonString(context.language)
      << ", \"licensing\": " << JsonString(context.licensing)
      << ", \"options\": " << context.options << "},\n  \"features\": [";
  for (std::size_t i = 0; i < paths.size(); ++i) {
    out << (i == 0 ? "\n" : ",\n") << "    {\"path\": " << JsonString(paths[i])
        << ", \"enabled\": " << (host.IsEnabled(paths[i]) ? "true" : "false")
        << ", \"properties\": [";
    const ostra::FeaturePropertyList properties = host.Properties(paths[i]);
    for (std::size_t j = 0; j < properties.size(); ++j) {
      out << (j == 0 ? "" : ", ") << "{\"name\": " << JsonString(properties[j].first)
          << ", \"value\": " << JsonString(properties[j].second) << "}";
    }
    out << "]}";
  }
  out << (paths.empty() ? "]\n}\n" : "\n  ]\n}\n");
}

// A context value as a matrix header shows it; '' stands for empty.
std::string HeaderCell(const std::string& value) { return value.empty() ? "''" : ShowName(value); }

// One field of a CSV record, quoted when it holds a separator, a quote or a
// line break.
std::string CsvField(const std::string& text) {
  if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
  std::string quoted = "\"";
  for (const char c : text) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  return quoted + "\"";
}

// A context string in a CSV header, byte for byte; '' for the empty one.
std::string CsvValue(const std::string& value) { return value.empty() ? "''" : value; }

std::string JsonContext(const HostContext& context) {
  return "{\"platform\": " + JsonString(context.platform) +
         ", \"language\": " + JsonString(context.language) +
         ", \"licensing\": " + JsonString(context.licensing) +
         ", \"options\": " + std::to_string(context.options) + "}";
}

enum class Format { kTable, kCompact, kCsv, kJson, kMarkdown, kGithub, kHtml };

Format FormatOption(const ParsedArguments& parsed, const std::vector<std::string>& allowed) {
  const auto given = parsed.values.find("format");
  const std::string name = given == parsed.values.end() ? "table" : given->second;
  bool known = false;
  for (const std::string& candidate : allowed) known = known || candidate == name;
  if (!known) {
    std::string list;
    for (const std::string& candidate : allowed) {
      list += (list.empty() ? "'" : (&candidate == &allowed.back() ? " or '" : ", '")) + candidate +
              "'";
    }
    throw UsageError("--format must be " + list + ", not '" + name + "'");
  }
  if (name == "compact") return Format::kCompact;
  if (name == "csv") return Format::kCsv;
  if (name == "json") return Format::kJson;
  if (name == "markdown") return Format::kMarkdown;
  if (name == "github") return Format::kGithub;
  if (name == "html") return Format::kHtml;
  return Format::kTable;
}

bool AllSame(const std::vector<bool>& row) {
  return std::all_of(row.begin(), row.end(), [&](bool answer) { return answer == row.front(); });
}

// The table a terminal shows best: beyond this many columns the wide form
// wraps, so the compact one is printed instead.
constexpr std::size_t kTerminalColumns = 120;

Table WideMatrixTable(const Matrix& matrix, const std::vector<std::size_t>& rows) {
  Table table;
  std::vector<std::string> platforms{"platform"};
  std::vector<std::string> languages{"language"};
  std::vector<std::string> licensings{"licensing"};
  for (const HostContext& context : matrix.contexts) {
    platforms.push_back(HeaderCell(context.platform));
    languages.push_back(HeaderCell(context.language));
    licensings.push_back(HeaderCell(context.licensing));
  }
  table.AddRow(std::move(platforms));
  table.AddRow(std::move(languages));
  table.AddRow(std::move(licensings));
  for (const std::size_t row : rows) {
    std::vector<std::string> cells{ShowName(matrix.paths[row])};
    for (const bool answer : matrix.answers[row]) cells.push_back(OnOff(answer));
    table.AddRow(std::move(cells));
  }
  return table;
}

// One character per context under a ruler of context numbers, the
// features as an indented tree, each by its name under its parent, so
// that the width does not grow with the depth; the contexts listed once
// below:
//
//   FEATURE      1234
//   QuickSearch  ##..
//     History    #...
//   ...
//   # on, . off; contexts:
//     1  platform=win64 language=en_US licensing=pro options=0
void PrintCompactMatrix(const Matrix& matrix, const std::vector<std::size_t>& rows,
                        std::ostream& out) {
  const std::size_t count = matrix.contexts.size();
  std::string tens;
  std::string units;
  for (std::size_t column = 1; column <= count; ++column) {
    units += static_cast<char>('0' + column % 10);
    if (column % 10 == 0) {
      const std::string number = std::to_string(column);
      tens.resize(column - number.size(), ' ');
      tens += number;
    }
  }
  Table table;
  if (!tens.empty()) table.AddRow({"", tens});
  table.AddRow({"FEATURE", units});
  std::vector<std::string> paths;
  for (const std::size_t row : rows) paths.push_back(matrix.paths[row]);
  const TreeRows tree = InTreeOrder(paths);
  for (std::size_t i = 0; i < tree.paths.size(); ++i) {
    std::string cells;
    for (const bool answer : matrix.answers[rows[tree.order[i]]]) cells += answer ? '#' : '.';
    table.AddRow(
        {std::string(2 * tree.depths[i], ' ') + ShowName(NameUnderParent(tree, i)), cells});
  }
  table.Print(out);
  out << "\n# on, . off; the contexts by column:\n";
  const std::size_t width = std::to_string(count).size();
  for (std::size_t column = 0; column < count; ++column) {
    const std::string number = std::to_string(column + 1);
    out << std::string(2 + width - number.size(), ' ') << number << "  "
        << DescribeContext(matrix.contexts[column]) << '\n';
  }
}

// The columns the wide table's longest line takes.
std::size_t WideMatrixWidth(const Matrix& matrix, const std::vector<std::size_t>& rows) {
  std::size_t width = DisplayWidth("licensing");
  for (const std::size_t row : rows)
    width = std::max(width, DisplayWidth(ShowName(matrix.paths[row])));
  for (const HostContext& context : matrix.contexts) {
    std::size_t column = DisplayWidth("off");
    for (const std::string* value : {&context.platform, &context.language, &context.licensing}) {
      column = std::max(column, DisplayWidth(HeaderCell(*value)));
    }
    width += 2 + column;
  }
  return width;
}

void PrintMatrixTable(const Matrix& matrix, const std::vector<std::size_t>& rows,
                      bool compactIfWide, std::ostream& out) {
  if (compactIfWide && WideMatrixWidth(matrix, rows) > kTerminalColumns) {
    PrintCompactMatrix(matrix, rows, out);
  } else {
    WideMatrixTable(matrix, rows).Print(out);
  }
}

// One header row: "feature", then each context as platform/language/
// licensing, '' for an empty string.
void PrintMatrixCsv(const Matrix& matrix, const std::vector<std::size_t>& rows, std::ostream& out) {
  out << "feature";
  for (const HostContext& context : matrix.contexts) {
    out << ','
        << CsvField(CsvValue(context.platform) + "/" + CsvValue(context.language) + "/" +
                    CsvValue(context.licensing));
  }
  out << "\r\n";
  for (const std::size_t row : rows) {
    out << CsvField(matrix.paths[row]);
    for (const bool answer : matrix.answers[row]) out << ',' << OnOff(answer);
    out << "\r\n";
  }
}

void PrintMatrixJson(const Matrix& matrix, const std::vector<std::size_t>& rows,
                     std::ostream& out) {
  out << "{\n  \"contexts\": [";
  for (std::size_t i = 0; i < matrix.contexts.size(); ++i) {
    out << (i == 0 ? "\n    " : ",\n    ") << JsonContext(matrix.contexts[i]);
  }
  out << "\n  ],\n  \"features\": [";
  for (std::size_t i = 0; i < rows.size(); ++i) {
    out << (i == 0 ? "\n" : ",\n") << "    {\"path\": " << JsonString(matrix.paths[rows[i]])
        << ", \"enabled\": [";
    const std::vector<bool>& answers = matrix.answers[rows[i]];
    for (std::size_t j = 0; j < answers.size(); ++j) {
      out << (j == 0 ? "" : ", ") << (answers[j] ? "true" : "false");
    }
    out << "]}";
  }
  out << (rows.empty() ? "]\n}\n" : "\n  ]\n}\n");
}

std::string JsonOutcome(const Outcome& outcome) {
  std::string json =
      std::string("{\"enabled\": ") + (outcome.enabled ? "true" : "false") + ", \"properties\": [";
  for (std::size_t i = 0; i < outcome.properties.size(); ++i) {
    json += (i == 0 ? "" : ", ") + std::string("{\"name\": ") +
            JsonString(outcome.properties[i].first) +
            ", \"value\": " + JsonString(outcome.properties[i].second) + "}";
  }
  return json + "]}";
}

const char* ChangeKindName(ChangeKind kind) {
  switch (kind) {
    case ChangeKind::kAdded:
      return "added";
    case ChangeKind::kRemoved:
      return "removed";
    case ChangeKind::kChanged:
      break;
  }
  return "changed";
}

// The number of contexts in which anything differs.
std::size_t ContextsWithChanges(const DiffReport& report) {
  std::vector<bool> changed(report.contexts.size());
  for (const FeatureChange& change : report.changes) {
    for (const std::size_t context : change.contexts) changed[context] = true;
  }
  return static_cast<std::size_t>(std::count(changed.begin(), changed.end(), true));
}

std::string DiffSummary(const DiffReport& report) {
  std::size_t added = 0;
  std::size_t removed = 0;
  for (std::size_t i = 0; i < report.changes.size(); ++i) {
    if (i != 0 && report.changes[i].path == report.changes[i - 1].path) continue;
    added += report.changes[i].kind == ChangeKind::kAdded ? 1 : 0;
    removed += report.changes[i].kind == ChangeKind::kRemoved ? 1 : 0;
  }
  const std::size_t features = report.ChangedFeatures();
  std::string text =
      std::to_string(features) + (features == 1 ? " feature differs" : " features differ");
  if (added + removed != 0) {
    text += " (" + std::to_string(added) + " added, " + std::to_string(removed) + " removed)";
  }
  return text + " in " + std::to_string(ContextsWithChanges(report)) + " of " +
         std::to_string(report.contexts.size()) +
         (report.contexts.size() == 1 ? " context" : " contexts");
}

// One line per feature and change; a feature that changes in more than
// one way has its name on the first line only.
void PrintDiffTable(const DiffReport& report, std::ostream& out) {
  if (report.changes.empty()) return;
  // With one context there is nothing to summarise: it is named once.
  const bool oneContext = report.contexts.size() == 1;
  Table table;
  if (oneContext) {
    table.AddRow({"FEATURE", "CHANGE"});
  } else {
    table.AddRow({"FEATURE", "CHANGE", "CONTEXTS"});
  }
  for (std::size_t i = 0; i < report.changes.size(); ++i) {
    const FeatureChange& change = report.changes[i];
    const bool again = i != 0 && report.changes[i - 1].path == change.path;
    std::vector<std::string> cells{again ? "" : ShowName(change.path), DescribeChange(change)};
    if (!oneContext) cells.push_back(SummarizeContexts(report.contexts, change.contexts));
    table.AddRow(std::move(cells));
  }
  table.Print(out);
  out << DiffSummary(report);
  if (oneContext) out << ": " << DescribeContext(report.contexts.front());
  out << '\n';
}

// Text inside a Markdown code span: the span's fence is longer than any
// run of backticks inside, and in a table cell '|' is escaped so that it
// does not end the cell (elsewhere the backslash would show).
std::string MarkdownCode(const std::string& text, bool inTable = false) {
  std::size_t longest = 0;
  std::size_t run = 0;
  for (const char c : text) {
    run = c == '`' ? run + 1 : 0;
    longest = std::max(longest, run);
  }
  const std::string fence(longest + 1, '`');
  std::string escaped;
  for (const char c : text) {
    if (inTable && c == '|') escaped += '\\';
    escaped += c;
  }
  const bool pad = !escaped.empty() && (escaped.front() == '`' || escaped.back() == '`');
  return fence + (pad ? " " : "") + escaped + (pad ? " " : "") + fence;
}

// A pull-request comment holds at most 65,536 characters. The table and
// the folded lists stop short of these sizes, in bytes (no fewer than the
// characters), and say how much they leave out; the text output of diff
// has it all.
constexpr std::size_t kMarkdownTableBytes = 40000;
constexpr std::size_t kMarkdownCommentBytes = 60000;
// The contexts listed for one change before "…and K more".
constexpr std::size_t kListedContexts = 10;

// The changes of the comment's table: each change, except that a feature
// added or removed with the features under it (a subtree renamed, say)
// is its own lines and then one line for all those under it.
struct MarkdownRow {
  std::size_t first;  // index into report.changes
  std::size_t under;  // how many features it stands for, under changes[first].path, or 0
  std::size_t end;    // the changes it stands for are [first, end)
};

std::vector<MarkdownRow> MarkdownRows(const DiffReport& report) {
  const std::vector<FeatureChange>& changes = report.changes;
  std::vector<MarkdownRow> rows;
  std::size_t i = 0;
  while (i < changes.size()) {
    const FeatureChange& top = changes[i];
    std::size_t next = i;
    while (next < changes.size() && changes[next].path == top.path) {
      rows.push_back({next, 0, next + 1});
      ++next;
    }
    i = next;
    if (top.kind == ChangeKind::kChanged) continue;
    const std::string prefix = top.path + "/";
    std::size_t features = 0;
    while (next < changes.size() && changes[next].kind == top.kind &&
           changes[next].path.compare(0, prefix.size(), prefix) == 0) {
      if (changes[next].path != changes[next - 1].path) ++features;
      ++next;
    }
    if (features > 1) {
      rows.push_back({i, features, next});
      i = next;
    }
  }
  return rows;
}

std::string MarkdownTableRow(const DiffReport& report, const MarkdownRow& row) {
  const FeatureChange& change = report.changes[row.first];
  if (row.under != 0) {
    const std::string top = report.changes[row.first - 1].path;
    const std::string kind = change.kind == ChangeKind::kAdded ? "added" : "removed";
    std::vector<std::size_t> contexts;
    for (std::size_t i = row.first; i < row.end; ++i) {
      const std::vector<std::size_t>& more = report.changes[i].contexts;
      contexts.insert(contexts.end(), more.begin(), more.end());
    }
    std::sort(contexts.begin(), contexts.end());
    contexts.erase(std::unique(contexts.begin(), contexts.end()), contexts.end());
    return "| " + MarkdownCode(ShowName(top) + "/…", true) + " | " +
           MarkdownCode(
               kind + ", the " + std::to_string(row.under) + " features under " + ShowName(top),
               true) +
           " | " + MarkdownCode(SummarizeContexts(report.contexts, contexts), true) + " |\n";
  }
  return "| " + MarkdownCode(ShowName(change.path), true) + " | " +
         MarkdownCode(DescribeChange(change), true) + " | " +
         MarkdownCode(SummarizeContexts(report.contexts, change.contexts), true) + " |\n";
}

// The contexts of a change that the table does not name in full, the
// first few of them.
std::string MarkdownContextList(const DiffReport& report, const FeatureChange& change) {
  std::string text = "\n" + MarkdownCode(ShowName(change.path)) + ": " +
                     MarkdownCode(DescribeChange(change)) + "\n\n";
  for (std::size_t i = 0; i < change.contexts.size() && i < kListedContexts; ++i) {
    text += "- " + MarkdownCode(DescribeContext(report.contexts[change.contexts[i]])) + '\n';
  }
  if (change.contexts.size() > kListedContexts) {
    text += "- …and " + std::to_string(change.contexts.size() - kListedContexts) + " more\n";
  }
  return text;
}

// A summary table for a pull-request comment, then, folded away, the
// contexts of each change that is not in every context.
void PrintDiffMarkdown(const DiffReport& report, const std::string& oldName,
                       const std::string& newName, std::ostream& out) {
  out << "### Feature changes: " << MarkdownCode(ShowName(oldName)) << " → "
      << MarkdownCode(ShowName(newName)) << "\n\n";
  if (report.changes.empty()) {
    out << "No feature differs "
        << (report.contexts.size() == 1
                ? std::string("in the one context")
                : "in any of the " + std::to_string(report.contexts.size()) + " contexts")
        << ".\n";
    return;
  }
  std::string comment =
      DiffSummary(report) + ".\n\n| Feature | Change | Contexts |\n|---|---|---|\n";
  const std::vector<MarkdownRow> rows = MarkdownRows(report);
  std::size_t shown = 0;
  while (shown < rows.size()) {
    const std::string line = MarkdownTableRow(report, rows[shown]);
    if (comment.size() + line.size() > kMarkdownTableBytes) break;
    comment += line;
    ++shown;
  }
  if (shown < rows.size()) {
    comment += "\n…and " + std::to_string(rows.size() - shown) +
               " more lines; `ostra-features diff` prints them all.\n";
  }
  std::string details;
  std::size_t left = 0;
  for (std::size_t r = 0; r < shown; ++r) {
    const MarkdownRow& row = rows[r];
    const FeatureChange& change = report.changes[row.first];
    if (row.under != 0 || change.contexts.size() == report.contexts.size()) continue;
    const std::string list = MarkdownContextList(report, change);
    if (left != 0 || comment.size() + details.size() + list.size() > kMarkdownCommentBytes) {
      ++left;
    } else {
      details += list;
    }
  }
  if (left != 0) {
    details += "\n…and the contexts of " + std::to_string(left) + " more changes.\n";
  }
  out << comment;
  if (!details.empty()) {
    out << "\n<details><summary>Contexts of each change</summary>\n" << details << "\n</details>\n";
  }
}

// One notice per feature and change, on the Feature element's line in NEW
// (in OLD for a removed feature), for the pull request's file view.
void PrintDiffGithub(const DiffReport& report, const Document& before, const Document& after,
                     std::ostream& out) {
  const FeatureLines oldLines(before);
  const FeatureLines newLines(after);
  for (const FeatureChange& change : report.changes) {
    const bool removed = change.kind == ChangeKind::kRemoved;
    const Document& document = removed ? before : after;
    const unsigned line = (removed ? oldLines : newLines).Find(change.path);
    out << "::notice file=" << GithubEscaped(document.source(), true);
    if (line != 0) out << ",line=" << line;
    out << ",title=" << GithubEscaped(ShowName(change.path), true) << "::"
        << GithubEscaped(
               DescribeChange(change) + " " + SummarizeContexts(report.contexts, change.contexts),
               false)
        << '\n';
  }
}

// The differences of each context, in the order of the features; each
// with its kind of change.
void PrintDiffJson(const DiffReport& report, std::ostream& out) {
  out << "{\n  \"contexts\": [";
  std::vector<std::vector<const FeatureChange*>> byContext(report.contexts.size());
  for (const FeatureChange& change : report.changes) {
    for (const std::size_t context : change.contexts) byContext[context].push_back(&change);
  }
  for (std::size_t i = 0; i < report.contexts.size(); ++i) {
    out << (i == 0 ? "\n" : ",\n") << "    {\"context\": " << JsonContext(report.contexts[i])
        << ", \"differences\": [";
    const std::vector<const FeatureChange*>& changes = byContext[i];
    for (std::size_t j = 0; j < changes.size(); ++j) {
      out << (j == 0 ? "\n" : ",\n") << "      {\"path\": " << JsonString(changes[j]->path)
          << ", \"change\": \"" << ChangeKindName(changes[j]->kind) << "\""
          << ", \"old\": " << JsonOutcome(changes[j]->before)
          << ", \"new\": " << JsonOutcome(changes[j]->after) << "}";
    }
    out << (changes.empty() ? "]}" : "\n    ]}");
  }
  out << (report.contexts.empty() ? "]\n}\n" : "\n  ]\n}\n");
}

// For each of paths[first...] that nothing declares but that is near a
// declared path, a line on `notes` naming it, for query, whose standard
// output stays the answers alone.
void NoteNearestDeclaredPaths(const std::vector<std::string>& declared,
                              const std::vector<std::string>& paths, std::size_t first,
                              std::ostream& notes) {
  for (std::size_t i = first; i < paths.size(); ++i) {
    for (const std::string& near : NearestDeclaredPaths(paths[i], declared)) {
      notes << "ostra-features query: note: the document declares no " << Quoted(paths[i])
            << "; did you mean " << Quoted(near) << "?\n";
    }
  }
}

}  // namespace

int RunEval(const Arguments& args, const ToolEnvironment& environment, std::ostream& out) {
  KnownOptions known = ContextOptions();
  known.withValue.insert("format");
  const ParsedArguments parsed = ParseArguments(args, known);
  if (parsed.help) return out << EvalHelp(), 0;
  if (parsed.positionals.size() > 1) throw UsageError("eval takes at most one CONFIG");
  const bool json = FormatOption(parsed, {"table", "json"}) == Format::kJson;
  const HostContext context = ContextFrom(parsed);
  const std::string config =
      parsed.positionals.empty() ? BundledExamplePath(environment) : parsed.positionals[0];

  const Document& document = KeepUntilExit(Document::Load(config));
  const HostSession& host = KeepUntilExit(std::make_unique<HostSession>(document, context));
  if (json) {
    PrintEvalJson(host, context, out);
  } else {
    PrintEvalTable(host, out);
  }
  return 0;
}

int RunQuery(const Arguments& args, std::ostream& out) {
  const ParsedArguments parsed = ParseArguments(args, ContextOptions());
  if (parsed.help) return out << QueryHelp(), 0;
  if (parsed.positionals.size() < 2) throw UsageError("query needs CONFIG and at least one PATH");
  const HostContext context = ContextFrom(parsed);
  const Document& document = KeepUntilExit(Document::Load(parsed.positionals[0]));
  const HostSession& host = KeepUntilExit(std::make_unique<HostSession>(document, context));

  bool allEnabled = true;
  Table table;
  for (std::size_t i = 1; i < parsed.positionals.size(); ++i) {
    const std::string& path = parsed.positionals[i];
    const bool enabled = host.IsEnabled(path);
    allEnabled = allEnabled && enabled;
    table.AddRow({OnOff(enabled), ShowName(path)});
  }
  table.Print(out);
  NoteNearestDeclaredPaths(host.declaredPaths(), parsed.positionals, 1, std::cerr);
  return allEnabled ? 0 : 1;
}

int RunMatrix(const Arguments& args, std::ostream& out) {
  KnownOptions known = ContextListOptions();
  known.withValue.insert("format");
  known.flags.insert("only-differing");
  const ParsedArguments parsed = ParseArguments(args, known);
  if (parsed.help) return out << MatrixHelp(), 0;
  if (parsed.positionals.size() != 1) throw UsageError("matrix takes exactly one CONFIG");
  const Format format = FormatOption(parsed, {"table", "compact", "csv", "json", "html"});

  const std::vector<HostContext> contexts = ContextsToAnswer(parsed);
  const Document& document = KeepUntilExit(Document::Load(parsed.positionals[0]));
  const Matrix matrix = AnswerAll(document, contexts);
  std::vector<std::size_t> rows;
  const bool onlyDiffering = parsed.flags.count("only-differing") != 0;
  for (std::size_t row = 0; row < matrix.paths.size(); ++row) {
    if (!onlyDiffering || !AllSame(matrix.answers[row])) rows.push_back(row);
  }
  if (format == Format::kCsv) {
    PrintMatrixCsv(matrix, rows, out);
  } else if (format == Format::kJson) {
    PrintMatrixJson(matrix, rows, out);
  } else if (format == Format::kHtml) {
    WriteMatrixPage(document, matrix, rows, out);
  } else if (format == Format::kCompact) {
    PrintCompactMatrix(matrix, rows, out);
  } else {
    PrintMatrixTable(matrix, rows, !parsed.values.count("format"), out);
  }
  return 0;
}

int RunDiff(const Arguments& args, std::ostream& out) {
  KnownOptions known = ContextListOptions();
  known.withValue.insert("format");
  const ParsedArguments parsed = ParseArguments(args, known);
  if (parsed.help) return out << DiffHelp(), 0;
  if (parsed.positionals.size() != 2) throw UsageError("diff takes OLD and NEW");
  const Format format = FormatOption(parsed, {"table", "markdown", "github", "json", "html"});
  const std::vector<HostContext> contexts = ContextsToAnswer(parsed);
  const Document& before = KeepUntilExit(Document::Load(parsed.positionals[0]));
  const Document& after = KeepUntilExit(Document::Load(parsed.positionals[1]));

  const DiffReport report = CompareDocuments(before, after, contexts);
  switch (format) {
    case Format::kJson:
      PrintDiffJson(report, out);
      break;
    case Format::kMarkdown:
      PrintDiffMarkdown(report, before.source(), after.source(), out);
      break;
    case Format::kGithub:
      PrintDiffGithub(report, before, after, out);
      break;
    case Format::kHtml:
      WriteDiffPage(before, after, report, out);
      break;
    default:
      PrintDiffTable(report, out);
      break;
  }
  return report.changes.empty() ? 0 : 1;
}

}  // namespace ostra_features
