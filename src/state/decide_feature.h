// The query rules, over any source of stored states: the manager's own
// queries read its index, and a tool that answers for many contexts from
// one load reads the states it worked out for each (IsEnabledWithStates).
// Only the library's query code and such tools include this.

#ifndef OSTRA_SRC_STATE_DECIDE_FEATURE_H_
#define OSTRA_SRC_STATE_DECIDE_FEATURE_H_

#include <string>
#include <string_view>

#include "lookup/path_index.h"
#include "lookup/path_scan.h"
#include "state/feature_decision.h"
#include "state/feature_manager_impl.h"

namespace ostra {

// The one implementation of the query rules. `states` gives the stored
// states: the manager's own index for its queries, another load's states
// for a tool's (IsEnabledWithStates). `report(layer, key)` hears the layer
// that decided; IsFeatureEnabled passes a reporter that does nothing, so
// the compiler removes it, and `kNamesLayer` false, since it asks for the
// answer alone.
template <bool kNamesLayer, class States, class Report>
bool FeatureManagerImpl::DecideFeature(std::string_view featurePath, const States& states,
                                       Report&& report) const {
  if (noConfiguration) {
    report(DecisionLayer::kNoConfiguration, nullptr);
    return true;
  }
  const ManagerIndexes& index = *indexes;
  const PathScan path(featurePath);
  const HashedPath& own = path.Own();
  if (index.alwaysOn.Holds(own)) {
    report(DecisionLayer::kAlwaysOn, nullptr);
    return true;
  }
  const bool suppressing = (options & 1) != 0;
  if (suppressing && index.suppressible.Holds(own)) {
    report(DecisionLayer::kSuppressed, nullptr);
    return false;
  }

  // Past the lists on the path itself, the answer is true only when no
  // ancestor blocks and the path's own state is true: an ancestor can turn
  // the answer false but never true. So a path whose own state is absent or
  // false reads disabled whatever its ancestors hold, and only a caller
  // that asks which rule decided needs them looked at; most paths below a
  // disabled feature are stored disabled themselves.
  const bool* const ownState = states.Find(own);
  if constexpr (!kNamesLayer) {
    if (ownState == nullptr || !*ownState) return false;
  }
  const bool passed = path.ForEachAncestor([&](const HashedPath& ancestor) {
    if (index.alwaysOn.Holds(ancestor)) return true;
    if (suppressing && index.suppressible.Holds(ancestor)) {
      report(DecisionLayer::kAncestorSuppressed, &ancestor);
      return false;
    }
    if (!states.MayBeDisabled(ancestor)) return true;
    const bool* state = states.Find(ancestor);
    if (state != nullptr && !*state) {
      report(DecisionLayer::kAncestorDisabled, &ancestor);
      return false;
    }
    return true;
  });
  if (!passed) return false;

  if (ownState == nullptr) {
    report(DecisionLayer::kNoState, nullptr);
    return false;
  }
  report(DecisionLayer::kOwnState, nullptr);
  return *ownState;
}

template <class States>
bool FeatureManagerImpl::IsEnabledWithStates(std::string_view featurePath,
                                             const States& states) const {
  return DecideFeature<false>(featurePath, states, [](DecisionLayer, const HashedPath*) {});
}

template <class States>
FeatureDecision FeatureManagerImpl::ExplainWithStates(std::string_view featurePath,
                                                      const States& states) const {
  FeatureDecision decision;
  decision.enabled =
      DecideFeature<true>(featurePath, states, [&](DecisionLayer layer, const HashedPath* key) {
        decision.layer = layer;
        decision.decidingPath = key != nullptr ? key->ToString() : std::string(featurePath);
      });
  return decision;
}

}  // namespace ostra

#endif  // OSTRA_SRC_STATE_DECIDE_FEATURE_H_
