// Queries and updates over feature paths.

#include <cstddef>
#include <string>
#include <string_view>

#include "fast/path_index.h"
#include "fast/path_scan.h"
#include "state/feature_decision.h"
#include "state/feature_manager_impl.h"

namespace ostra {

// The one implementation of the query rules. `report(layer, key)` hears the
// layer that decided; IsFeatureEnabled passes a reporter that does nothing,
// so the compiler removes it, and `kNamesLayer` false, since it asks for the
// answer alone.
template <bool kNamesLayer, class Report>
bool FeatureManagerImpl::DecideFeature(std::string_view featurePath, Report&& report) const {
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
  const FeatureStateEntry* const ownEntry = index.features.FindState(own);
  if constexpr (!kNamesLayer) {
    if (ownEntry == nullptr || !ownEntry->second) return false;
  }
  const bool passed = path.ForEachAncestor([&](const HashedPath& ancestor) {
    if (index.alwaysOn.Holds(ancestor)) return true;
    if (suppressing && index.suppressible.Holds(ancestor)) {
      report(DecisionLayer::kAncestorSuppressed, &ancestor);
      return false;
    }
    if (!index.features.MayBeDisabled(ancestor)) return true;
    const FeatureStateEntry* state = index.features.FindState(ancestor);
    if (state != nullptr && !state->second) {
      report(DecisionLayer::kAncestorDisabled, &ancestor);
      return false;
    }
    return true;
  });
  if (!passed) return false;

  if (ownEntry == nullptr) {
    report(DecisionLayer::kNoState, nullptr);
    return false;
  }
  report(DecisionLayer::kOwnState, nullptr);
  return ownEntry->second;
}

bool FeatureManagerImpl::IsPathEnabled(std::string_view featurePath) const {
  return DecideFeature<false>(featurePath, [](DecisionLayer, const HashedPath*) {});
}

bool FeatureManagerImpl::IsFeatureEnabled(const std::string& featurePath) const {
  return IsPathEnabled(featurePath);
}

FeatureDecision FeatureManagerImpl::ExplainFeature(const std::string& featurePath) const {
  FeatureDecision decision;
  decision.enabled =
      DecideFeature<true>(featurePath, [&](DecisionLayer layer, const HashedPath* key) {
        decision.layer = layer;
        decision.decidingPath = key != nullptr ? key->ToString() : featurePath;
      });
  return decision;
}

// Map and index change together: a state inserted into the map goes into the
// index in the same step, and leaves the map again if the index cannot take
// it, so that a failed allocation never leaves an entry the index misses.
void FeatureManagerImpl::StoreState(const HashedPath& key, bool enabled) {
  if (FeatureStateEntry* stored = indexes->features.FindState(key)) {
    indexes->features.Assign(*stored, key.hash, enabled);
    return;
  }
  const auto inserted = featureStates.emplace(key.ToString(), enabled).first;
  try {
    indexes->features.Add(*inserted, key.hash);
  } catch (...) {
    featureStates.erase(inserted);
    throw;
  }
}

void FeatureManagerImpl::SetFeatureEnabled(const std::string& featurePath, bool enabled) {
  const PathScan path(featurePath);
  StoreState(path.Own(), enabled);
  if (!enabled) return;
  // Enabling a feature enables its ancestors, shortest first.
  path.ForEachAncestor([&](const HashedPath& ancestor) {
    StoreState(ancestor, true);
    return true;
  });
}

const FeaturePropertyList* FeatureManagerImpl::PropertiesIfEnabled(
    const std::string& featurePath) const {
  // Asked through the interface so the answer is the one a host sees. The
  // list is found before the query is asked: the look-up does not depend on
  // the answer, so the processor works on both at once.
  const IFeatureManager& self = *this;
  const FeaturePropertyList* const found =
      indexes->features.FindProperties(HashedPath::Exact(featurePath));
  return self.IsFeatureEnabled(featurePath) ? found : nullptr;
}

void FeatureManagerImpl::GetFeatureProperties(const std::string& featurePath,
                                              FeaturePropertyList& properties) const {
  // The caller's list ends up empty or a copy of the stored one, as if
  // emptied first; assigning over its old entries instead reuses their
  // storage.
  const FeaturePropertyList* const stored = PropertiesIfEnabled(featurePath);
  if (stored == nullptr) {
    properties.clear();
    return;
  }
  properties = *stored;
}

}  // namespace ostra
