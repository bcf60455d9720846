// Queries and updates over feature paths.

#include <string_view>

#include "state/feature_manager_impl.h"
#include "state/split_tokens.h"

namespace ostra {
namespace {

constexpr std::string_view kPathSeparator = "/";

template <class Container, class Key>
bool Holds(const Container& container, const Key& key) {
  return container.find(key) != container.end();
}

// An ancestor of a path: its first k components joined with '/'. While the
// path has no leading or doubled '/', that is a plain prefix of the path and
// is looked up as a view; otherwise it is compared through the joined form.
struct AncestorKey {
  std::string_view raw;  // the path up to the end of component k
  bool contiguous;

  template <class Container>
  auto FindIn(const Container& container) const {
    return contiguous ? container.find(raw) : container.find(JoinedComponents{raw});
  }
  std::string ToString() const { return contiguous ? std::string(raw) : JoinedString({raw}); }
};

}  // namespace

// The one implementation of the query rules. `report(layer, key)` hears the
// layer that decided; IsFeatureEnabled passes a reporter that does nothing,
// so the compiler removes it.
template <class Report>
bool FeatureManagerImpl::DecideFeature(std::string_view featurePath, Report&& report) const {
  if (noConfiguration) return report(DecisionLayer::kNoConfiguration, nullptr), true;
  if (Holds(alwaysOnFeatures, featurePath)) return report(DecisionLayer::kAlwaysOn, nullptr), true;
  const bool suppressing = (options & 1) != 0;
  if (suppressing && Holds(suppressibleFeatures, featurePath)) {
    return report(DecisionLayer::kSuppressed, nullptr), false;
  }

  // Each component but the last ends an ancestor, which is tested once the
  // next component shows that it was not the last.
  std::size_t ancestorEnd = std::string_view::npos;
  bool contiguous = true;
  std::size_t expectedStart = 0;
  bool blocked = false;
  ForEachToken(featurePath, kPathSeparator, [&](std::string_view component) {
    const auto start = static_cast<std::size_t>(component.data() - featurePath.data());
    if (start != expectedStart) contiguous = false;
    if (ancestorEnd != std::string_view::npos) {
      const AncestorKey ancestor{featurePath.substr(0, ancestorEnd), contiguous};
      if (ancestor.FindIn(alwaysOnFeatures) == alwaysOnFeatures.end()) {
        if (suppressing && ancestor.FindIn(suppressibleFeatures) != suppressibleFeatures.end()) {
          report(DecisionLayer::kAncestorSuppressed, &ancestor);
          blocked = true;
          return false;
        }
        const auto state = ancestor.FindIn(featureStates);
        if (state != featureStates.end() && !state->second) {
          report(DecisionLayer::kAncestorDisabled, &ancestor);
          blocked = true;
          return false;
        }
      }
    }
    ancestorEnd = start + component.size();
    expectedStart = ancestorEnd + 1;
    return true;
  });
  if (blocked) return false;

  const auto own = featureStates.find(featurePath);
  if (own == featureStates.end()) return report(DecisionLayer::kNoState, nullptr), false;
  return report(DecisionLayer::kOwnState, nullptr), own->second;
}

bool FeatureManagerImpl::IsFeatureEnabled(const std::string& featurePath) const {
  return DecideFeature(featurePath, [](DecisionLayer, const AncestorKey*) {});
}

FeatureDecision FeatureManagerImpl::ExplainFeature(const std::string& featurePath) const {
  FeatureDecision decision;
  decision.enabled = DecideFeature(featurePath, [&](DecisionLayer layer, const AncestorKey* key) {
    decision.layer = layer;
    decision.decidingPath = key != nullptr ? key->ToString() : featurePath;
  });
  return decision;
}

void FeatureManagerImpl::SetFeatureEnabled(const std::string& featurePath, bool enabled) {
  featureStates[featurePath] = enabled;
  if (!enabled) return;
  // Enabling a feature enables its ancestors, shortest first.
  std::vector<std::string> components;
  SplitTokens(featurePath, components, std::string(kPathSeparator));
  std::string ancestor;
  for (std::size_t k = 0; k + 1 < components.size(); ++k) {
    if (k > 0) ancestor += '/';
    ancestor += components[k];
    featureStates[ancestor] = true;
  }
}

void FeatureManagerImpl::GetFeatureProperties(const std::string& featurePath,
                                              FeaturePropertyList& properties) const {
  properties.clear();
  // Asked through the interface so the answer is the one a host sees.
  const IFeatureManager& self = *this;
  if (!self.IsFeatureEnabled(featurePath)) return;
  const auto stored = featureProperties.find(featurePath);
  if (stored != featureProperties.end()) properties = stored->second;
}

}  // namespace ostra
