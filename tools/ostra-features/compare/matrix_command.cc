// matrix: the library's answers for every declared path under every context.

#include <algorithm>
#include <memory>
#include <ostream>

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

// A context value as a matrix header shows it; '' stands for empty.
std::string HeaderCell(const std::string& value) { return value.empty() ? "''" : ShowName(value); }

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
// that a level deeper takes two columns, not the length of the path
// again; the contexts listed once below:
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
        << CsvField(HeaderCell(context.platform) + "/" + HeaderCell(context.language) + "/" +
                    HeaderCell(context.licensing));
  }
  out << "\r\n";
  for (const std::size_t row : rows) {
    out << CsvField(ShowName(matrix.paths[row]));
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
}  // namespace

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
  // The page explains every cell from the reports of the load that answers.
  RecordedLoad& recorded = KeepUntilExit(std::make_unique<RecordedLoad>());
  const Matrix matrix =
      AnswerAll(document, contexts, format == Format::kHtml ? &recorded : nullptr);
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
    WriteMatrixPage(document, matrix, rows, out, &recorded);
  } else if (format == Format::kCompact) {
    PrintCompactMatrix(matrix, rows, out);
  } else {
    PrintMatrixTable(matrix, rows, !parsed.values.count("format"), out);
  }
  return 0;
}
}  // namespace ostra_features
