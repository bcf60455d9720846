// check: the reader's verdict on a document, then everything in it that
// the library will skip silently or that can never take effect.

#include "arguments.h"
#include "commands.h"
#include "document.h"
#include "lint.h"

namespace ostra_features {
namespace {

std::string Location(const std::string& source, unsigned long line) {
  return line == 0 ? source : source + ":" + std::to_string(line);
}

}  // namespace

int RunCheck(const Arguments& args, std::ostream& out) {
  KnownOptions known;
  known.flags.insert("strict");
  const ParsedArguments parsed = ParseArguments(args, known);
  if (parsed.help) return out << CheckHelp(), 0;
  if (parsed.positionals.size() != 1) throw UsageError("check takes exactly one CONFIG");

  std::unique_ptr<Document> document;
  try {
    document = Document::Load(parsed.positionals[0]);
  } catch (const DocumentRejected& rejected) {
    out << Location(rejected.source, rejected.line) << ": error: " << rejected.message << '\n';
    return 2;
  }
  LoadRecords records;
  const auto manager = document->BuildManager(HostContext{}, &records);
  std::vector<Warning> warnings;
  if (document->noConfiguration()) {
    // Not a document at all to a host: the case that switches everything on.
    warnings.push_back({0, "",
                        "the input is empty: a host given it has no configuration, "
                        "and every feature reads on"});
  } else {
    warnings = LintDocument(*document, records);
  }
  for (const Warning& warning : warnings) {
    out << Location(document->source(), warning.line)
        << ": warning: " << (warning.path.empty() ? std::string("(top level)") : warning.path)
        << ": " << warning.message << '\n';
  }
  if (warnings.empty()) {
    out << document->source() << ": no warnings\n";
    return 0;
  }
  out << document->source() << ": " << warnings.size()
      << (warnings.size() == 1 ? " warning\n" : " warnings\n");
  return parsed.flags.count("strict") != 0 ? 1 : 0;
}

}  // namespace ostra_features
