// Queries and updates over feature paths.

#include <cstddef>
#include <string>
#include <string_view>

#include "state/feature_manager_impl.h"
#include "state/split_tokens.h"

namespace ostra {
namespace {

// The ancestors of a path, one component longer each time, as keys ready
// for the indexes: while single '/' stand between the components an
// ancestor is a slice of the path itself (a leading '/' aside), otherwise
// a raw slice compared through its joined form. Each ancestor's hash
// extends the one before it by one component, so the walk hashes the path
// once, whatever its depth.
class AncestorWalk {
 public:
  explicit AncestorWalk(std::string_view path) : path_(path) {}

  bool Empty() const { return end_ == kNone; }

  // The ancestor made of the components added so far; not when Empty().
  HashedPath Key() const {
    return {path_.substr(begin_, end_ - begin_), !contiguous_, chain_.Value()};
  }

  // `component` is the next component, a view into the path.
  void Add(std::string_view component) {
    const auto start = static_cast<std::size_t>(component.data() - path_.data());
    if (Empty()) {
      begin_ = start;
    } else if (start != end_ + 1) {
      contiguous_ = false;
    }
    end_ = start + component.size();
    chain_.Add(component);
  }

 private:
  static constexpr std::size_t kNone = std::string_view::npos;

  std::string_view path_;
  std::size_t begin_ = kNone;  // where the first component starts
  std::size_t end_ = kNone;    // where the last added component ends
  bool contiguous_ = true;
  PathHashChain chain_;
};

// Calls `visit(ancestor)` for each ancestor of `path`, shortest first, until
// it returns false; returns whether it was never stopped.
template <class Visitor>
bool ForEachAncestor(std::string_view path, Visitor&& visit) {
  // Each component but the last ends an ancestor, which is visited once the
  // next component shows that it was not the last.
  AncestorWalk ancestors(path);
  return ForEachToken(path, kPathSeparator, [&](std::string_view component) {
    if (!ancestors.Empty() && !visit(ancestors.Key())) return false;
    ancestors.Add(component);
    return true;
  });
}

}  // namespace

// The one implementation of the query rules. `report(layer, key)` hears the
// layer that decided; IsFeatureEnabled passes a reporter that does nothing,
// so the compiler removes it.
template <class Report>
bool FeatureManagerImpl::DecideFeature(std::string_view featurePath, Report&& report) const {
  if (noConfiguration) {
    report(DecisionLayer::kNoConfiguration, nullptr);
    return true;
  }
  const HashedPath own = HashedPath::Exact(featurePath);
  if (alwaysOnIndex.Holds(own)) {
    report(DecisionLayer::kAlwaysOn, nullptr);
    return true;
  }
  const bool suppressing = (options & 1) != 0;
  if (suppressing && suppressibleIndex.Holds(own)) {
    report(DecisionLayer::kSuppressed, nullptr);
    return false;
  }

  const bool passed = ForEachAncestor(featurePath, [&](const HashedPath& ancestor) {
    if (alwaysOnIndex.Holds(ancestor)) return true;
    if (suppressing && suppressibleIndex.Holds(ancestor)) {
      report(DecisionLayer::kAncestorSuppressed, &ancestor);
      return false;
    }
    const FeatureStateEntry* state = featureIndex.FindState(ancestor);
    if (state != nullptr && !state->second) {
      report(DecisionLayer::kAncestorDisabled, &ancestor);
      return false;
    }
    return true;
  });
  if (!passed) return false;

  const FeatureStateEntry* state = featureIndex.FindState(own);
  if (state == nullptr) {
    report(DecisionLayer::kNoState, nullptr);
    return false;
  }
  report(DecisionLayer::kOwnState, nullptr);
  return state->second;
}

bool FeatureManagerImpl::IsFeatureEnabled(const std::string& featurePath) const {
  return DecideFeature(featurePath, [](DecisionLayer, const HashedPath*) {});
}

FeatureDecision FeatureManagerImpl::ExplainFeature(const std::string& featurePath) const {
  FeatureDecision decision;
  decision.enabled = DecideFeature(featurePath, [&](DecisionLayer layer, const HashedPath* key) {
    decision.layer = layer;
    decision.decidingPath = key != nullptr ? key->ToString() : featurePath;
  });
  return decision;
}

// Map and index change together: a state inserted into the map goes into the
// index in the same step, and leaves the map again if the index cannot take
// it, so that a failed allocation never leaves an entry the index misses.
void FeatureManagerImpl::StoreState(const HashedPath& key, bool enabled) {
  if (FeatureStateEntry* stored = featureIndex.FindState(key)) {
    stored->second = enabled;
    return;
  }
  const auto inserted = featureStates.emplace(key.ToString(), enabled).first;
  try {
    featureIndex.Add(*inserted);
  } catch (...) {
    featureStates.erase(inserted);
    throw;
  }
}

void FeatureManagerImpl::SetFeatureEnabled(const std::string& featurePath, bool enabled) {
  StoreState(HashedPath::Exact(featurePath), enabled);
  if (!enabled) return;
  // Enabling a feature enables its ancestors, shortest first.
  ForEachAncestor(featurePath, [&](const HashedPath& ancestor) {
    StoreState(ancestor, true);
    return true;
  });
}

void FeatureManagerImpl::GetFeatureProperties(const std::string& featurePath,
                                              FeaturePropertyList& properties) const {
  properties.clear();
  // Asked through the interface so the answer is the one a host sees.
  const IFeatureManager& self = *this;
  if (!self.IsFeatureEnabled(featurePath)) return;
  const FeaturePropertyList* stored = featureIndex.FindProperties(HashedPath::Exact(featurePath));
  if (stored != nullptr) properties = *stored;
}

}  // namespace ostra
