// The answer to a query together with the rule that gave it, as
// FeatureManagerImpl::ExplainFeature reports it.

#ifndef OSTRA_SRC_STATE_FEATURE_DECISION_H_
#define OSTRA_SRC_STATE_FEATURE_DECISION_H_

#include <string>

namespace ostra {

// Which rule decided the answer of a query, first match wins in this order.
enum class DecisionLayer {
  kNoConfiguration,     // the manager was built without a configuration
  kAlwaysOn,            // the path is on the always-on list
  kSuppressed,          // option bit 0 and the path is on the suppressible list
  kAncestorSuppressed,  // option bit 0 and an ancestor is on the suppressible list
  kAncestorDisabled,    // an ancestor is stored as disabled
  kOwnState,            // the path's own stored state
  kNoState,             // nothing is stored for the path
};

// The answer to a query together with its reason.
struct FeatureDecision {
  bool enabled = false;
  DecisionLayer layer = DecisionLayer::kNoState;
  // The path whose entry decided: the ancestor for the two ancestor layers,
  // the queried path otherwise.
  std::string decidingPath;
};

}  // namespace ostra

#endif  // OSTRA_SRC_STATE_FEATURE_DECISION_H_
