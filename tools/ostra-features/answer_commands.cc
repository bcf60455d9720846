// eval, query and matrix: the library's answers, as a host gets them.

#include <memory>
#include <ostream>

#include "arguments.h"
#include "commands.h"
#include "document.h"
#include "host_session.h"
#include "text_output.h"

namespace ostra_features {
namespace {

KnownOptions ContextOptions() {
  KnownOptions known;
  known.withValue = ContextOptionNames();
  return known;
}

void PrintEvalTable(const std::vector<std::string>& paths, const HostSession& host,
                    std::ostream& out) {
  Table table;
  table.AddRow({"FEATURE", "STATE", "PROPERTIES"});
  for (const std::string& path : paths) {
    table.AddRow({path, OnOff(host.IsEnabled(path)), FormatProperties(host.Properties(path))});
  }
  table.Print(out);
}

void PrintEvalJson(const std::vector<std::string>& paths, const HostSession& host,
                   const HostContext& context, std::ostream& out) {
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

// Every combination of the three lists, platform slowest.
std::vector<HostContext> Combinations(const std::vector<std::string>& platforms,
                                      const std::vector<std::string>& languages,
                                      const std::vector<std::string>& licensings, int options) {
  std::vector<HostContext> contexts;
  for (const std::string& platform : platforms) {
    for (const std::string& language : languages) {
      for (const std::string& licensing : licensings) {
        contexts.push_back({platform, language, licensing, options});
      }
    }
  }
  return contexts;
}

std::vector<std::string> ListOption(const ParsedArguments& parsed, const std::string& name) {
  const auto found = parsed.values.find(name);
  return found == parsed.values.end() ? std::vector<std::string>{""}
                                      : SplitCommaList(found->second);
}

// A context value as a matrix header shows it; '' stands for empty.
std::string HeaderCell(const std::string& value) { return value.empty() ? "''" : value; }

}  // namespace

int RunEval(const Arguments& args, const ToolEnvironment& environment, std::ostream& out) {
  KnownOptions known = ContextOptions();
  known.withValue.insert("format");
  const ParsedArguments parsed = ParseArguments(args, known);
  if (parsed.help) return out << EvalHelp(), 0;
  if (parsed.positionals.size() > 1) throw UsageError("eval takes at most one CONFIG");
  const auto format = parsed.values.find("format");
  const bool json = format != parsed.values.end() && format->second == "json";
  if (format != parsed.values.end() && !json && format->second != "table") {
    throw UsageError("--format must be 'table' or 'json', not '" + format->second + "'");
  }
  const HostContext context = ContextFrom(parsed);
  const std::string config =
      parsed.positionals.empty() ? BundledExamplePath(environment) : parsed.positionals[0];

  const auto document = Document::Load(config);
  const std::vector<std::string> paths = DeclaredPaths(*document, context);
  const HostSession host(*document, context);
  if (json) {
    PrintEvalJson(paths, host, context, out);
  } else {
    PrintEvalTable(paths, host, out);
  }
  return 0;
}

int RunQuery(const Arguments& args, std::ostream& out) {
  const ParsedArguments parsed = ParseArguments(args, ContextOptions());
  if (parsed.help) return out << QueryHelp(), 0;
  if (parsed.positionals.size() < 2) throw UsageError("query needs CONFIG and at least one PATH");
  const HostContext context = ContextFrom(parsed);
  const auto document = Document::Load(parsed.positionals[0]);
  const HostSession host(*document, context);

  bool allEnabled = true;
  Table table;
  for (std::size_t i = 1; i < parsed.positionals.size(); ++i) {
    const std::string& path = parsed.positionals[i];
    const bool enabled = host.IsEnabled(path);
    allEnabled = allEnabled && enabled;
    table.AddRow({OnOff(enabled), path});
  }
  table.Print(out);
  return allEnabled ? 0 : 1;
}

int RunMatrix(const Arguments& args, std::ostream& out) {
  KnownOptions known;
  known.withValue = {"platforms", "languages", "licensing", "options"};
  const ParsedArguments parsed = ParseArguments(args, known);
  if (parsed.help) return out << MatrixHelp(), 0;
  if (parsed.positionals.size() != 1) throw UsageError("matrix takes exactly one CONFIG");
  const auto options = parsed.values.find("options");
  const std::vector<HostContext> contexts =
      Combinations(ListOption(parsed, "platforms"), ListOption(parsed, "languages"),
                   ListOption(parsed, "licensing"),
                   options == parsed.values.end() ? 0 : ParseOptionBits(options->second));

  const auto document = Document::Load(parsed.positionals[0]);
  const std::vector<std::string> paths = DeclaredPaths(*document, contexts.front());
  std::vector<std::vector<std::string>> rows;
  rows.push_back({"platform"});
  rows.push_back({"language"});
  rows.push_back({"licensing"});
  for (const std::string& path : paths) rows.push_back({path});
  for (const HostContext& context : contexts) {
    rows[0].push_back(HeaderCell(context.platform));
    rows[1].push_back(HeaderCell(context.language));
    rows[2].push_back(HeaderCell(context.licensing));
    const HostSession host(*document, context);
    for (std::size_t i = 0; i < paths.size(); ++i) {
      rows[3 + i].push_back(OnOff(host.IsEnabled(paths[i])));
    }
  }
  Table table;
  for (auto& row : rows) table.AddRow(std::move(row));
  table.Print(out);
  return 0;
}

}  // namespace ostra_features
