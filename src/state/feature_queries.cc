// Queries and updates over feature paths.

#include <cstddef>
#include <string>
#include <string_view>

#include "state/feature_manager_impl.h"
#include "state/split_tokens.h"

namespace ostra {
namespace {

template <class Container, class Key>
bool Holds(const Container& container, const Key& key) {
  return container.find(key) != container.end();
}

// An ancestor of a path, ready for look-ups: either its text as stored in
// the containers, or a raw slice of the path whose components still have to
// be joined with single '/' while comparing.
struct AncestorKey {
  std::string_view text;
  bool needsJoining;

  template <class Container>
  auto FindIn(const Container& container) const {
    return needsJoining ? container.find(JoinedComponents{text}) : container.find(text);
  }
  std::string ToString() const { return needsJoining ? JoinedString({text}) : std::string(text); }
};

// The ancestors of a path, one component longer each time, built without
// the heap. While single '/' stand between the components, an ancestor is a
// slice of the path itself (a leading '/' aside); otherwise it is joined in
// a buffer on the stack, and only an ancestor too long for that buffer is
// compared through its raw slice.
class AncestorWalk {
 public:
  explicit AncestorWalk(std::string_view path) : path_(path) {}

  bool Empty() const { return end_ == kNone; }

  // The ancestor made of the components added so far; not when Empty().
  AncestorKey Key() const {
    if (contiguous_) return {path_.substr(begin_, end_ - begin_), false};
    if (joinedFits_) return {std::string_view(joined_, joinedLength_), false};
    return {path_.substr(begin_, end_ - begin_), true};
  }

  // `component` is the next component, a view into the path.
  void Add(std::string_view component) {
    const auto start = static_cast<std::size_t>(component.data() - path_.data());
    if (Empty()) {
      begin_ = start;
    } else if (contiguous_ && start != end_ + 1) {
      // The components so far are still a slice, and exactly their joined
      // form: the buffer starts with them.
      contiguous_ = false;
      Join(path_.substr(begin_, end_ - begin_));
    }
    end_ = start + component.size();
    if (!contiguous_) Join(component);
  }

 private:
  static constexpr std::size_t kNone = std::string_view::npos;
  static constexpr std::size_t kJoinedCapacity = 256;

  // Appends `part` to the buffer, after a '/' unless it is the first.
  void Join(std::string_view part) {
    if (!joinedFits_) return;
    const std::size_t separator = joinedLength_ == 0 ? 0 : 1;
    if (joinedLength_ + separator + part.size() > kJoinedCapacity) {
      joinedFits_ = false;
      return;
    }
    if (separator != 0) joined_[joinedLength_++] = '/';
    part.copy(joined_ + joinedLength_, part.size());
    joinedLength_ += part.size();
  }

  std::string_view path_;
  std::size_t begin_ = kNone;  // where the first component starts
  std::size_t end_ = kNone;    // where the last added component ends
  bool contiguous_ = true;
  bool joinedFits_ = true;
  std::size_t joinedLength_ = 0;
  char joined_[kJoinedCapacity];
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
  AncestorWalk ancestors(featurePath);
  bool blocked = false;
  ForEachToken(featurePath, kPathSeparator, [&](std::string_view component) {
    if (!ancestors.Empty()) {
      const AncestorKey ancestor = ancestors.Key();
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
    ancestors.Add(component);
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
