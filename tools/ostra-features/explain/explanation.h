// The text of `explain`, for any caller that holds a load's records: the
// command itself and the HTML pages, which show it for every cell.

#ifndef OSTRA_TOOLS_OSTRA_FEATURES_EXPLAIN_EXPLANATION_H_
#define OSTRA_TOOLS_OSTRA_FEATURES_EXPLAIN_EXPLANATION_H_

#include <ostream>
#include <string>

#include "cli/arguments.h"
#include "model/document.h"
#include "state/feature_decision.h"
#include "state/feature_manager_impl.h"

namespace ostra_features {

// Writes why `path` reads as it does under `context`, exactly as explain
// prints it after its first two lines (the answer and the context): the
// deciding layer from manager.ExplainFeature, the stored states and rule
// results from `records`, and the properties a host gets. `manager` and
// `records` come from one load of `document` (Document::BuildManager with
// `records` as observer) under `context`, or under a context whose
// condition lists all answer as `context`'s do (see SharedLoads).
void WriteExplanation(const Document& document, const HostContext& context,
                      const LoadRecords& records, const ostra::FeatureManagerImpl& manager,
                      const std::string& path, std::ostream& out);

// The same from what the caller worked out without a manager of its own:
// `decision` is what the query rules decide for `path` under `context`
// (FeatureManagerImpl::ExplainWithStates over the stored states of
// `records`), and `properties` what a host gets for it.
void WriteExplanation(const Document& document, const HostContext& context,
                      const LoadRecords& records, const ostra::FeatureDecision& decision,
                      const ostra::FeaturePropertyList& properties, const std::string& path,
                      std::ostream& out);

}  // namespace ostra_features

#endif  // OSTRA_TOOLS_OSTRA_FEATURES_EXPLAIN_EXPLANATION_H_
