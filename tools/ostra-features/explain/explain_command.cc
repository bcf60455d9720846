// explain: the answer for one path and context, then why (WriteExplanation).

#include <memory>

#include "cli/arguments.h"
#include "cli/commands.h"
#include "cli/keep_until_exit.h"
#include "cli/text_output.h"
#include "explain/explanation.h"
#include "model/document.h"
#include "model/host_session.h"

namespace ostra_features {

int RunExplain(const Arguments& args, std::ostream& out) {
  KnownOptions known;
  known.withValue = ContextOptionNames();
  const ParsedArguments parsed = ParseArguments(args, known);
  if (parsed.help) return out << ExplainHelp(), 0;
  if (parsed.positionals.size() != 2) throw UsageError("explain needs CONFIG and one PATH");
  const HostContext context = ContextFrom(parsed);
  const std::string& path = parsed.positionals[1];
  const Document& document = KeepUntilExit(Document::Load(parsed.positionals[0]));

  // One manager gives the decision and, through the records, the reasons;
  // the records point into the document's tree.
  LoadRecords& records = KeepUntilExit(std::make_unique<LoadRecords>());
  const ostra::FeatureManagerImpl& manager =
      KeepUntilExit(document.BuildManager(context, &records));

  out << ShowName(path) << ": " << OnOff(manager.IsFeatureEnabled(path)) << '\n';
  out << "context: " << DescribeContext(context) << '\n';
  WriteExplanation(document, context, records, manager, path, out);
  return 0;
}

}  // namespace ostra_features
