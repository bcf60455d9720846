// eval, query, matrix and diff: the library's answers, as a host gets them.

#include <algorithm>
#include <iostream>
#include <memory>
#include <ostream>
#include <unordered_set>

#include "arguments.h"
#include "commands.h"
#include "contexts_file.h"
#include "document.h"
#include "host_session.h"
#include "keep_until_exit.h"
#include "lint.h"
#include "text_output.h"

namespace ostra_features {
namespace {

// Turns command lines into questions to HostSession and prints the answers as a table, CSV or
// JSON. Each Run function parses its arguments, prints help and returns 0 if that was asked for,
// checks operands and options, and only then loads its documents, so the usage checks here throw
// UsageError before a document is read. eval and query ask a single session, while matrix and diff
// build sessions context by context and gather the answers in plain structs before printing
// starts. query and diff also answer through their exit code: 1 when a queried path is off or when
// an outcome differs.
KnownOptions ContextOptions() {
  KnownOptions known;
  known.withValue = ContextOptionNames();
  return known;
}

// The rows gather in the Table, and `out` is touched only by Print, after the last path has been
// asked.
void PrintEvalTable(const HostSession& host, std::ostream& out) {
  Table table;
  table.AddRow({"FEATURE", "STATE", "PROPERTIES"});
  for (const std::string& path : host.declaredPaths()) {
    table.AddRow(
        {ShowName(path), OnOff(host.IsEnabled(path)), FormatProperties(host.Properties(path))});
  }
  table.Print(out);
}

// The JSON is put together by hand, so strings must pass through JsonString to stay valid; options
// is a number and goes out bare.
void PrintEvalJson(const HostSession& host, const HostContext& context, std::ostream& out) {
  const std::vector<std::string>& paths = host.declaredPaths();
  out << "{\n  \"context\": {\"platform\": " << JsonString(context.platform)
      << ", \"language\": " << JsonString(context.language)
      << ", \"licensing\": " << JsonString(context.licensing)
      << ", \"options\": " << context.options << "},\n  \"features\": [";
  // The separator is written before an element rather than after it, so no trailing comma, which
  // JSON forbids, is left behind.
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
  // With no paths the bracket closes at once as []; otherwise it goes on a line of its own.
  out << (paths.empty() ? "]\n}\n" : "\n  ]\n}\n");
}

// A context value as a matrix header shows it; '' stands for empty.
std::string HeaderCell(const std::string& value) { return value.empty() ? "''" : ShowName(value); }

// One field of a CSV record, quoted when it holds a separator, a quote or a
// line break.
std::string CsvField(const std::string& text) {
  // An empty value takes this way out too and stays an empty field, without quotes.
  if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
  std::string quoted = "\"";
  for (const char c : text) {
    // A quote inside the field is doubled, so a"b is written as "a""b".
    if (c == '"') quoted += '"';
    quoted += c;
  }
  return quoted + "\"";
}

// The same four members that PrintEvalJson writes inline, so a member added here has to be added
// there as well.
std::string JsonContext(const HostContext& context) {
  return "{\"platform\": " + JsonString(context.platform) +
         ", \"language\": " + JsonString(context.language) +
         ", \"licensing\": " + JsonString(context.licensing) +
         ", \"options\": " + std::to_string(context.options) + "}";
}

enum class Format { kTable, kCsv, kJson };

// Without --format the name is "table", which is checked against `allowed` like a given one; a
// caller's list must therefore hold "table" for the default to work.
Format FormatOption(const ParsedArguments& parsed, const std::vector<std::string>& allowed) {
  const auto given = parsed.values.find("format");
  const std::string name = given == parsed.values.end() ? "table" : given->second;
  bool known = false;
  for (const std::string& candidate : allowed) known = known || candidate == name;
  if (!known) {
    std::string list;
    for (const std::string& candidate : allowed) {
      // The last candidate is told by its address, so the loop must go by reference. With table,
      // csv and json the list reads 'table', 'csv' or 'json'; with table and json, 'table' or
      // 'json'.
      list += (list.empty() ? "'" : (&candidate == &allowed.back() ? " or '" : ", '")) + candidate +
              "'";
    }
    throw UsageError("--format must be " + list + ", not '" + name + "'");
  }
  if (name == "csv") return Format::kCsv;
  if (name == "json") return Format::kJson;
  return Format::kTable;
}

// The answers of every context, one row per declared path.
struct Matrix {
  // The columns: answers[p][c] is the answer for paths[p] under contexts[c], so the three vectors
  // must keep their order together.
  std::vector<HostContext> contexts;
  std::vector<std::string> paths;
  std::vector<std::vector<bool>> answers;  // [path][context]
};

// An empty row counts as all the same, since front() is read only while an element is being
// compared. A row with one answer is the same by definition.
bool AllSame(const std::vector<bool>& row) {
  return std::all_of(row.begin(), row.end(), [&](bool answer) { return answer == row.front(); });
}

// `rows` holds indices into matrix.paths and matrix.answers, so a filtered report needs no copy of
// the matrix.
void PrintMatrixTable(const Matrix& matrix, const std::vector<std::size_t>& rows,
                      std::ostream& out) {
  Table table;
  std::vector<std::string> platforms{"platform"};
  std::vector<std::string> languages{"language"};
  std::vector<std::string> licensings{"licensing"};
  // Each context adds one cell to all three header rows, which keeps them as wide as the answer
  // rows: one label and one cell per context.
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
  table.Print(out);
}

// Records end in CRLF whatever the platform. Paths and context values go through CsvField, since
// they may hold a comma or a quote.
void PrintMatrixCsv(const Matrix& matrix, const std::vector<std::size_t>& rows, std::ostream& out) {
  // Takes a pointer to a member, so one loop writes the header record for platform, language and
  // licensing alike.
  const auto header = [&](const char* name, std::string HostContext::*member) {
    out << name;
    for (const HostContext& context : matrix.contexts) out << ',' << CsvField(context.*member);
    out << "\r\n";
  };
  header("platform", &HostContext::platform);
  header("language", &HostContext::language);
  header("licensing", &HostContext::licensing);
  for (const std::size_t row : rows) {
    out << CsvField(matrix.paths[row]);
    for (const bool answer : matrix.answers[row]) out << ',' << OnOff(answer);
    out << "\r\n";
  }
}

// A feature's "enabled" array has no context names in it: its position j refers to entry j of
// "contexts", so both must be written in the same order.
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

// A feature's answer and properties under one context.
struct Outcome {
  bool enabled = false;
  ostra::FeaturePropertyList properties;
  bool operator==(const Outcome& other) const {
    // The property lists are compared in order, so the same pairs in another order count as a
    // difference.
    return enabled == other.enabled && properties == other.properties;
  }
};

std::string ShowOutcome(const Outcome& outcome) {
  std::string text = OnOff(outcome.enabled);
  if (!outcome.properties.empty()) text += " " + FormatProperties(outcome.properties);
  return text;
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

// The paths of `first`, then those only `second` declares, each once.
std::vector<std::string> PathsOfBoth(const std::vector<std::string>& first,
                                     const std::vector<std::string>& second) {
  std::vector<std::string> paths = first;
  std::unordered_set<std::string> seen(first.begin(), first.end());
  for (const std::string& path : second) {
    // insert reports whether the path was new, so testing and recording are one step. Paths A, B
    // and then B, C give A, B, C.
    if (seen.insert(path).second) paths.push_back(path);
  }
  return paths;
}

struct Difference {
  std::string path;
  Outcome before;
  Outcome after;
};

struct ContextDifferences {
  HostContext context;
  std::vector<Difference> differences;
};

// Asks both documents about the union of their paths under one context. A path that only one of
// them declares is put to the other as well, and what that session answers for it stands as its
// outcome.
std::vector<Difference> Differences(const Document& before, const Document& after,
                                    const HostContext& context) {
  const HostSession old(before, context);
  const HostSession updated(after, context);
  std::vector<Difference> found;
  for (const std::string& path : PathsOfBoth(old.declaredPaths(), updated.declaredPaths())) {
    Outcome was{old.IsEnabled(path), old.Properties(path)};
    Outcome now{updated.IsEnabled(path), updated.Properties(path)};
    // The outcomes are moved only after the comparison has read them. Equal outcomes are dropped,
    // so an empty result means that nothing changed under this context.
    if (!(was == now)) found.push_back({path, std::move(was), std::move(now)});
  }
  return found;
}

void PrintDiffTable(const std::vector<ContextDifferences>& all, std::ostream& out) {
  bool first = true;
  for (const ContextDifferences& entry : all) {
    // Contexts without differences are left out, and if none has any, nothing is printed. That is
    // why `first` is a flag and not a test for index 0: the blank line belongs between printed
    // tables.
    if (entry.differences.empty()) continue;
    if (!first) out << '\n';
    first = false;
    out << "context: " << DescribeContext(entry.context) << '\n';
    Table table;
    table.AddRow({"FEATURE", "OLD", "NEW"});
    for (const Difference& difference : entry.differences) {
      table.AddRow({ShowName(difference.path), ShowOutcome(difference.before),
                    ShowOutcome(difference.after)});
    }
    table.Print(out);
  }
}

// Unlike the table, this lists a context without differences too, with an empty array, so a reader
// can tell that it was compared.
void PrintDiffJson(const std::vector<ContextDifferences>& all, std::ostream& out) {
  out << "{\n  \"contexts\": [";
  for (std::size_t i = 0; i < all.size(); ++i) {
    out << (i == 0 ? "\n" : ",\n") << "    {\"context\": " << JsonContext(all[i].context)
        << ", \"differences\": [";
    const std::vector<Difference>& differences = all[i].differences;
    for (std::size_t j = 0; j < differences.size(); ++j) {
      out << (j == 0 ? "\n" : ",\n") << "      {\"path\": " << JsonString(differences[j].path)
          << ", \"old\": " << JsonOutcome(differences[j].before)
          << ", \"new\": " << JsonOutcome(differences[j].after) << "}";
    }
    out << (differences.empty() ? "]}" : "\n    ]}");
  }
  out << (all.empty() ? "]\n}\n" : "\n  ]\n}\n");
}

}  // namespace

int RunEval(const Arguments& args, const ToolEnvironment& environment, std::ostream& out) {
  KnownOptions known = ContextOptions();
  known.withValue.insert("format");
  const ParsedArguments parsed = ParseArguments(args, known);
  // The comma operator prints the help and returns 0. It comes before the operand check, so help
  // is given even when the operands are wrong.
  if (parsed.help) return out << EvalHelp(), 0;
  if (parsed.positionals.size() > 1) throw UsageError("eval takes at most one CONFIG");
  const bool json = FormatOption(parsed, {"table", "json"}) == Format::kJson;
  const HostContext context = ContextFrom(parsed);
  const std::string config =
      parsed.positionals.empty() ? BundledExamplePath(environment) : parsed.positionals[0];

  // The session is built from the document, so the document has to be loaded first. KeepUntilExit
  // hands back references that serve for the rest of the function.
  const Document& document = KeepUntilExit(Document::Load(config));
  const HostSession& host = KeepUntilExit(std::make_unique<HostSession>(document, context));
  if (json) {
    PrintEvalJson(host, context, out);
  } else {
    PrintEvalTable(host, out);
  }
  return 0;
}

// The first operand is the document and the rest are paths to ask about, hence the minimum of two
// and the loop that starts at 1.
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
  // The 1 skips CONFIG, which is no feature path. The notes go to standard error and leave the
  // table on standard output alone.
  NoteNearestDeclaredPaths(host.declaredPaths(), parsed.positionals, 1, std::cerr);
  // One path that is off is enough for 1, so a script can test several paths in a single call.
  return allEnabled ? 0 : 1;
}

int RunMatrix(const Arguments& args, std::ostream& out) {
  KnownOptions known = ContextListOptions();
  known.withValue.insert("format");
  known.flags.insert("only-differing");
  const ParsedArguments parsed = ParseArguments(args, known);
  if (parsed.help) return out << MatrixHelp(), 0;
  if (parsed.positionals.size() != 1) throw UsageError("matrix takes exactly one CONFIG");
  const Format format = FormatOption(parsed, {"table", "csv", "json"});

  Matrix matrix;
  matrix.contexts = ContextsToAnswer(parsed);
  const Document& document = KeepUntilExit(Document::Load(parsed.positionals[0]));
  for (std::size_t column = 0; column < matrix.contexts.size(); ++column) {
    // The document is loaded once, while each context gets a session of its own that ends with its
    // column.
    const HostSession host(document, matrix.contexts[column]);
    // The first context's session supplies the rows for all columns. Each later pass adds exactly
    // one answer to each row, so 3 paths under 2 contexts end as 3 rows of 2.
    if (column == 0) {
      matrix.paths = host.declaredPaths();
      matrix.answers.resize(matrix.paths.size());
    }
    for (std::size_t row = 0; row < matrix.paths.size(); ++row) {
      matrix.answers[row].push_back(host.IsEnabled(matrix.paths[row]));
    }
  }
  std::vector<std::size_t> rows;
  const bool onlyDiffering = parsed.flags.count("only-differing") != 0;
  for (std::size_t row = 0; row < matrix.paths.size(); ++row) {
    // With --only-differing, a row of on, on, on is dropped and on, off, on is kept. Under a
    // single context no row can differ, so none is left.
    if (!onlyDiffering || !AllSame(matrix.answers[row])) rows.push_back(row);
  }
  if (format == Format::kCsv) {
    PrintMatrixCsv(matrix, rows, out);
  } else if (format == Format::kJson) {
    PrintMatrixJson(matrix, rows, out);
  } else {
    PrintMatrixTable(matrix, rows, out);
  }
  return 0;
}

// OLD is the first operand and NEW the second; swapping them swaps the two outcomes in the report
// but not the exit code.
int RunDiff(const Arguments& args, std::ostream& out) {
  KnownOptions known = ContextListOptions();
  known.withValue.insert("format");
  const ParsedArguments parsed = ParseArguments(args, known);
  if (parsed.help) return out << DiffHelp(), 0;
  if (parsed.positionals.size() != 2) throw UsageError("diff takes OLD and NEW");
  const Format format = FormatOption(parsed, {"table", "json"});
  const std::vector<HostContext> contexts = ContextsToAnswer(parsed);
  const Document& before = KeepUntilExit(Document::Load(parsed.positionals[0]));
  const Document& after = KeepUntilExit(Document::Load(parsed.positionals[1]));

  std::vector<ContextDifferences> all;
  bool anyDifference = false;
  for (const HostContext& context : contexts) {
    // An entry is added even when its list is empty, because the JSON report shows it; the exit
    // code therefore needs its own flag and can't go by the size of `all`.
    all.push_back({context, Differences(before, after, context)});
    anyDifference = anyDifference || !all.back().differences.empty();
  }
  if (format == Format::kJson) {
    PrintDiffJson(all, out);
  } else {
    PrintDiffTable(all, out);
  }
  return anyDifference ? 1 : 0;
}

}  // namespace ostra_features
