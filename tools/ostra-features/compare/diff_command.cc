// diff: what changes for hosts between two documents, context by context.

#include <algorithm>
#include <memory>
#include <ostream>
#include <string>
#include <unordered_map>
#include <vector>

#include "cli/arguments.h"
#include "cli/commands.h"
#include "cli/keep_until_exit.h"
#include "cli/text_output.h"
#include "compare/comparison.h"
#include "compare/html_page.h"
#include "model/contexts_file.h"
#include "model/document.h"
#include "model/host_session.h"

namespace ostra_features {
namespace {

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

// The kinds of change a table cut short still shows each of, in the
// order it takes them in turn.
enum class RowKind { kRemoved, kRenamed, kState, kAdded, kProperties };
constexpr std::size_t kRowKinds = 5;

RowKind KindOf(const FeatureChange& change) {
  if (change.kind == ChangeKind::kRemoved) return RowKind::kRemoved;
  if (change.kind == ChangeKind::kAdded) return RowKind::kAdded;
  return change.before.enabled != change.after.enabled ? RowKind::kState : RowKind::kProperties;
}

const char* LeftOutName(RowKind kind) {
  switch (kind) {
    case RowKind::kRemoved:
      return "of features removed";
    case RowKind::kRenamed:
      return "of renames";
    case RowKind::kState:
      return "of state changes";
    case RowKind::kAdded:
      return "of features added";
    case RowKind::kProperties:
      break;
  }
  return "of property changes";
}

// The lines of one feature (with the line for those under it), which the
// table keeps or leaves out together: rows [begin, end).
struct MarkdownUnit {
  std::size_t begin;
  std::size_t end;
  RowKind kind;
  std::size_t bytes;
};

// `rows` by feature; a feature that changes both its state and its
// properties counts as a state change.
std::vector<MarkdownUnit> MarkdownUnits(const DiffReport& report,
                                        const std::vector<MarkdownRow>& rows,
                                        const std::vector<std::string>& lines) {
  std::vector<MarkdownUnit> units;
  for (std::size_t r = 0; r < rows.size(); ++r) {
    const FeatureChange& change = report.changes[rows[r].first];
    const bool sameFeature =
        r != 0 && (rows[r].under != 0 || change.path == report.changes[rows[r - 1].first].path);
    if (!sameFeature) units.push_back({r, r, KindOf(change), 0});
    MarkdownUnit& unit = units.back();
    unit.end = r + 1;
    unit.bytes += lines[r].size();
    if (rows[r].under == 0 && KindOf(change) == RowKind::kState) unit.kind = RowKind::kState;
  }
  return units;
}

// One item a cut keeps or leaves out: its kind, its size, and the item
// that leads its group (itself, unless it goes only with others: the two
// sides of a rename, which apart would read as a removal or an addition).
struct CutItem {
  RowKind kind;
  std::size_t size;
  std::size_t leader;
};

// Which items to keep within `budget`: all where they fit, else one group
// of each kind in turn (each kind in document order), so that a pull
// request with a thousand state changes still shows its removals, renames,
// additions and property changes.
std::vector<bool> KeptInTurns(const std::vector<CutItem>& items, std::size_t budget) {
  std::size_t total = 0;
  for (const CutItem& item : items) total += item.size;
  if (total <= budget) return std::vector<bool>(items.size(), true);
  std::vector<std::vector<std::size_t>> members(items.size());
  std::vector<std::size_t> groupSize(items.size(), 0);
  for (std::size_t i = 0; i < items.size(); ++i) {
    members[items[i].leader].push_back(i);
    groupSize[items[i].leader] += items[i].size;
  }
  std::vector<bool> kept(items.size(), false);
  std::vector<std::size_t> next(kRowKinds, 0);  // the next leader of each kind to try
  std::vector<bool> full(kRowKinds, false);
  std::size_t used = 0;
  for (bool progress = true; progress;) {
    progress = false;
    for (std::size_t kind = 0; kind < kRowKinds; ++kind) {
      std::size_t& i = next[kind];
      while (i < items.size() &&
             (items[i].leader != i || static_cast<std::size_t>(items[i].kind) != kind)) {
        ++i;
      }
      if (full[kind] || i == items.size()) continue;
      if (used + groupSize[i] > budget) {
        full[kind] = true;
        continue;
      }
      used += groupSize[i];
      for (const std::size_t member : members[i]) kept[member] = true;
      ++i;
      progress = true;
    }
  }
  return kept;
}

// Which units the table keeps within `budget` bytes. The subtrees renamed
// are found only when the table is cut, since the search costs time.
std::vector<bool> KeptUnits(const DiffReport& report, const std::vector<MarkdownRow>& rows,
                            std::vector<MarkdownUnit>& units, std::size_t budget) {
  std::vector<CutItem> items;
  std::size_t total = 0;
  for (std::size_t u = 0; u < units.size(); ++u) {
    items.push_back({units[u].kind, units[u].bytes, u});
    total += units[u].bytes;
  }
  if (total > budget) {
    std::unordered_map<std::string, std::size_t> unitOf;  // by the path of its first row
    for (std::size_t u = 0; u < units.size(); ++u) {
      unitOf.emplace(report.changes[rows[units[u].begin].first].path, u);
    }
    for (const SubtreeRename& rename : FindRenames(report)) {
      std::vector<std::size_t> sides;  // the units of both subtrees
      for (const std::string* top : {&rename.from, &rename.to}) {
        for (const std::string& under : rename.under) {
          const auto found = unitOf.find(under.empty() ? *top : *top + "/" + under);
          if (found != unitOf.end()) sides.push_back(found->second);
        }
      }
      if (sides.empty()) continue;
      const std::size_t leader = *std::min_element(sides.begin(), sides.end());
      for (const std::size_t u : sides) {
        units[u].kind = RowKind::kRenamed;
        items[u] = {RowKind::kRenamed, units[u].bytes, leader};
      }
    }
  }
  return KeptInTurns(items, budget);
}

// "…and K more lines; ... Left out: 12 lines of state changes, 3 of
// features added.", or nothing when every line is kept.
std::string LeftOutNote(const std::vector<MarkdownUnit>& units, const std::vector<bool>& kept) {
  std::vector<std::size_t> leftOut(kRowKinds, 0);
  std::size_t lines = 0;
  for (std::size_t u = 0; u < units.size(); ++u) {
    if (kept[u]) continue;
    leftOut[static_cast<std::size_t>(units[u].kind)] += units[u].end - units[u].begin;
    lines += units[u].end - units[u].begin;
  }
  if (lines == 0) return "";
  std::string note = "\n…and " + std::to_string(lines) +
                     " more lines; `ostra-features diff` prints them all. Left out:";
  bool first = true;
  for (std::size_t kind = 0; kind < kRowKinds; ++kind) {
    if (leftOut[kind] == 0) continue;
    note += std::string(first ? " " : ", ") + std::to_string(leftOut[kind]) +
            (first ? " lines " : " ") + LeftOutName(static_cast<RowKind>(kind));
    first = false;
  }
  return note + ".\n";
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
  std::vector<std::string> lines;
  for (const MarkdownRow& row : rows) lines.push_back(MarkdownTableRow(report, row));
  std::vector<MarkdownUnit> units = MarkdownUnits(report, rows, lines);
  const std::vector<bool> kept = KeptUnits(
      report, rows, units, kMarkdownTableBytes - std::min(comment.size(), kMarkdownTableBytes));
  std::vector<std::size_t> shown;  // the rows kept, in document order
  for (std::size_t u = 0; u < units.size(); ++u) {
    for (std::size_t r = units[u].begin; kept[u] && r < units[u].end; ++r) {
      comment += lines[r];
      shown.push_back(r);
    }
  }
  comment += LeftOutNote(units, kept);
  std::string details;
  std::size_t left = 0;
  for (const std::size_t r : shown) {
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

// The most notices a workflow step shows of one kind; beyond it the runner
// drops the rest unseen, so the last one says what was left out.
constexpr std::size_t kGithubNotices = 10;

// Where a removed feature is shown in NEW, the file the pull request
// changes (OLD is often a copy of the base outside it): at the line of the
// nearest enclosing feature NEW still declares, else at line 1.
unsigned LineInNew(const FeatureLines& newLines, std::string path) {
  for (std::size_t slash = path.rfind('/'); slash != std::string::npos && slash != 0;
       slash = path.rfind('/')) {
    path.resize(slash);
    if (const unsigned line = newLines.Find(path)) return line;
  }
  return 1;
}

// One notice per feature and change, on the Feature element's line in NEW
// (a removed feature's near where it was), for the pull request's file
// view; beyond kGithubNotices, the notices kept are chosen as the Markdown
// table's lines are, and one more counts the rest.
void PrintDiffGithub(const DiffReport& report, const Document& before, const Document& after,
                     std::ostream& out) {
  const FeatureLines& oldLines = *report.beforeLines;
  const FeatureLines& newLines = *report.afterLines;
  const std::vector<FeatureChange>& changes = report.changes;
  // Each feature's changes stay together: [starts[f], starts[f + 1]).
  std::vector<std::size_t> starts;
  std::vector<CutItem> features;
  for (std::size_t i = 0; i < changes.size(); ++i) {
    if (i == 0 || changes[i].path != changes[i - 1].path) {
      starts.push_back(i);
      features.push_back({KindOf(changes[i]), 0, features.size()});
    }
    ++features.back().size;
    if (KindOf(changes[i]) == RowKind::kState) features.back().kind = RowKind::kState;
  }
  starts.push_back(changes.size());
  const std::vector<bool> kept =
      KeptInTurns(features, changes.size() <= kGithubNotices ? changes.size() : kGithubNotices - 1);
  const std::string file = GithubEscaped(after.source(), true);
  std::size_t leftOut = 0;
  std::size_t featuresLeftOut = 0;
  for (std::size_t f = 0; f + 1 < starts.size(); ++f) {
    if (!kept[f]) {
      leftOut += features[f].size;
      ++featuresLeftOut;
      continue;
    }
    for (std::size_t i = starts[f]; i < starts[f + 1]; ++i) {
      const FeatureChange& change = changes[i];
      const bool removed = change.kind == ChangeKind::kRemoved;
      const unsigned line = removed ? LineInNew(newLines, change.path) : newLines.Find(change.path);
      std::string text =
          DescribeChange(change) + " " + SummarizeContexts(report.contexts, change.contexts);
      if (removed && oldLines.Find(change.path) != 0) {
        text += " (it was at line " + std::to_string(oldLines.Find(change.path)) + " of " +
                ShowName(before.source()) + ")";
      }
      out << "::notice file=" << file;
      if (line != 0) out << ",line=" << line;
      out << ",title=" << GithubEscaped(ShowName(change.path), true)
          << "::" << GithubEscaped(text, false) << '\n';
    }
  }
  if (leftOut != 0) {
    out << "::notice file=" << file << ",line=1,title=ostra-features::"
        << GithubEscaped("…and " + std::to_string(leftOut) + " more changes of " +
                             std::to_string(featuresLeftOut) +
                             (featuresLeftOut == 1 ? " feature" : " features") +
                             ", left out here; ostra-features diff lists them all",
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
}  // namespace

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

  // The page explains every cell from the reports of the loads that compare.
  RecordedLoad& beforeRecorded = KeepUntilExit(std::make_unique<RecordedLoad>());
  RecordedLoad& afterRecorded = KeepUntilExit(std::make_unique<RecordedLoad>());
  const bool page = format == Format::kHtml;
  const DiffReport report = CompareDocuments(
      before, after, contexts, page ? &beforeRecorded : nullptr, page ? &afterRecorded : nullptr);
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
      WriteDiffPage(before, after, report, out, &beforeRecorded, &afterRecorded);
      break;
    default:
      PrintDiffTable(report, out);
      break;
  }
  return report.changes.empty() ? 0 : 1;
}
}  // namespace ostra_features
