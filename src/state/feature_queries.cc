// Queries and updates over feature paths.

#include <cstddef>
#include <string>
#include <string_view>

#include "lookup/path_index.h"
#include "lookup/path_scan.h"
#include "state/decide_feature.h"
#include "state/feature_decision.h"
#include "state/feature_manager_impl.h"

namespace ostra {
namespace {

// The manager's own stored states, as the query rules read them.
struct IndexedStates {
  const FeatureStateIndex& index;
  const bool* Find(const HashedPath& key) const {
    const FeatureStateEntry* entry = index.FindState(key);
    return entry == nullptr ? nullptr : &entry->second;
  }
  bool MayBeDisabled(const HashedPath& key) const { return index.MayBeDisabled(key); }
};

}  // namespace

bool FeatureManagerImpl::IsPathEnabled(std::string_view featurePath) const {
  return DecideFeature<false>(featurePath, IndexedStates{indexes->features},
                              [](DecisionLayer, const HashedPath*) {});
}

bool FeatureManagerImpl::IsFeatureEnabled(const std::string& featurePath) const {
  return IsPathEnabled(featurePath);
}

FeatureDecision FeatureManagerImpl::ExplainFeature(const std::string& featurePath) const {
  return ExplainWithStates(featurePath, IndexedStates{indexes->features});
}

// Map and index change together: a state inserted into the map goes into the
// index in the same step, and leaves the map again if the index cannot take
// it, so that a failed allocation never leaves an entry the index misses.
void FeatureManagerImpl::OverwriteState(const HashedPath& key, bool enabled) {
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
  OverwriteState(path.Own(), enabled);
  if (!enabled) return;
  // Enabling a feature enables its ancestors, shortest first.
  path.ForEachAncestor([&](const HashedPath& ancestor) {
    OverwriteState(ancestor, true);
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
