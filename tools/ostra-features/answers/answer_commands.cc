// eval and query: the library's answers, as a host gets them.

#include <iostream>
#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "cli/arguments.h"
#include "cli/commands.h"
#include "cli/keep_until_exit.h"
#include "cli/suggestions.h"
#include "cli/text_output.h"
#include "model/document.h"
#include "model/host_session.h"

namespace ostra_features {
namespace {

// Answers eval and query by loading one document, opening one HostSession on it for the context
// given in the options, and asking that session about feature paths. eval reports on the paths the
// document declares, as a table or JSON, and returns 0; query reports on the paths it was given
// and returns 1 if one of them is off. Operands and options are checked before the document is
// loaded.
KnownOptions ContextOptions() {
  KnownOptions known;
  known.withValue = ContextOptionNames();
  return known;
}

// Rows follow the order of declaredPaths, and `out` is written to only once the last row is in.
void PrintEvalTable(const HostSession& host, std::ostream& out) {
  Table table;
  table.AddRow({"FEATURE", "STATE", "PROPERTIES"});
  for (const std::string& path : host.declaredPaths()) {
    // Moved in, not copied from a braced list: a property may be long.
    std::vector<std::string> cells;
    cells.push_back(ShowName(path));
    cells.push_back(OnOff(host.IsEnabled(path)));
    cells.push_back(FormatProperties(host.Properties(path)));
    table.AddRow(std::move(cells));
  }
  table.Print(out);
}

// Strings go through JsonString because the JSON is written by hand, and separators come before an
// element so that none trails the last one.
void PrintEvalJson(const HostSession& host, const HostContext& context, std::ostream& out) {
  const std::vector<std::string>& paths = host.declaredPaths();
  out << "{\n  \"context\": " << JsonContext(context) << ",\n  \"features\": [";
  for (std::size_t i = 0; i < paths.size(); ++i) {
    out << (i == 0 ? "\n" : ",\n") << "    {\"path\": " << JsonString(paths[i])
        << ", \"enabled\": " << (host.IsEnabled(paths[i]) ? "true" : "false")
        << ", \"properties\": [";
    // Binding to a const reference holds good whether Properties returns a reference or a value,
    // whose life it would extend to the end of this pass.
    const ostra::FeaturePropertyList& properties = host.Properties(paths[i]);
    for (std::size_t j = 0; j < properties.size(); ++j) {
      out << (j == 0 ? "" : ", ") << "{\"name\": " << JsonString(properties[j].first)
          << ", \"value\": " << JsonString(properties[j].second) << "}";
    }
    out << "]}";
  }
  // An empty list closes as [] on the same line.
  out << (paths.empty() ? "]\n}\n" : "\n  ]\n}\n");
}

// For each of paths[first...] that nothing declares but that is near a
// declared path, a line on `notes` naming it, for query, whose standard
// output stays the answers alone.
void NoteNearestDeclaredPaths(const std::vector<std::string>& declared,
                              const std::vector<std::string>& paths, std::size_t first,
                              std::ostream& notes) {
  for (std::size_t i = first; i < paths.size(); ++i) {
    // No test is made here for whether the path is declared: an empty result prints nothing, and
    // several near paths give one line each.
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
  // Help comes before the operand check, so it is shown even with too many operands.
  if (parsed.help) return out << EvalHelp(), 0;
  if (parsed.positionals.size() > 1) throw UsageError("eval takes at most one CONFIG");
  const bool json = FormatOption(parsed, {"table", "json"}) == Format::kJson;
  const HostContext context = ContextFrom(parsed);
  // Without an operand eval falls back on the bundled example, which is why it needs the
  // environment and query does not.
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

  // Starts true and can only turn false, so a single path that is off decides the exit code.
  bool allEnabled = true;
  Table table;
  // Index 0 is CONFIG, so the paths start at 1, as they do in the call that writes the notes.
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
}  // namespace ostra_features
