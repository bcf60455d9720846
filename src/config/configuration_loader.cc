// The walk that turns a configuration tree into feature states and
// properties.

#include <iterator>

#include <boost/property_tree/ptree.hpp>

#include "config/configuration_reader.h"
#include "config/document_names.h"
#include "config/load_observer.h"
#include "state/feature_manager_impl.h"

namespace ostra {

using boost::property_tree::ptree;

const ptree& FirstChild(const ptree& node, const ChildPaths::Path& path) {
  // Shared by every look-up and never modified; initialised once, thread-safely.
  static const ptree kEmptyTree;
  return node.get_child(path, kEmptyTree);
}

const ptree& FirstChild(const ptree& node, const char* key) {
  return FirstChild(node, ptree::path_type(key, '.'));
}

const ChildPaths& WalkedChildren() {
  static const ChildPaths paths;
  return paths;
}

namespace {

// The position just after `entry`: where the next path in sorted order
// goes.
template <class Map>
typename Map::iterator After(Map& map, typename Map::iterator entry) {
  return entry == map.end() ? entry : std::next(entry);
}

// Tells `observer` of every container child of `node` after the first one
// of its name, which the walk never reads: "Features" at the top level, and
// "Features", "Configs" and "Properties" in a feature element.
void ReportSecondContainers(const ptree& node, bool featureElement, LoadObserver& observer) {
  bool seenFeatures = false;
  bool seenConfigs = false;
  bool seenProperties = false;
  for (const ptree::value_type& child : node) {
    bool* seen = nullptr;
    if (IsNamed(child.first, names::kFeatures)) {
      seen = &seenFeatures;
    } else if (featureElement && IsNamed(child.first, names::kConfigs)) {
      seen = &seenConfigs;
    } else if (featureElement && IsNamed(child.first, names::kProperties)) {
      seen = &seenProperties;
    }
    if (seen == nullptr) continue;
    if (*seen) observer.OnSkipped(child.second, SkipReason::kSecondContainer);
    *seen = true;
  }
}

}  // namespace

void FeatureManagerImpl::LoadConfigurationFromStream(std::istream& config) {
  ptree tree;
  ReadConfigurationTree(config, tree);
  LoadTree(tree);
}

void FeatureManagerImpl::LoadConfigurationFromFile(const std::string& path) {
  ptree tree;
  ReadConfigurationTree(path, tree);
  LoadTree(tree);
}

void FeatureManagerImpl::LoadTree(const ptree& tree) {
  lastStoredState = featureStates.end();
  lastStoredProperties = featureProperties.end();
  std::string pathPrefix;
  if (loadObserver != nullptr) ReportSecondContainers(tree, false, *loadObserver);
  LoadFeatures(tree, pathPrefix, true);
  featureIndex.Rebuild(featureStates, featureProperties);
}

// `pathPrefix` is a buffer shared along the walk: each level appends to it
// and restores it before returning, so paths are built without copies.
void FeatureManagerImpl::LoadFeatures(const ptree& node, std::string& pathPrefix,
                                      bool parentState) {
  for (const ptree::value_type& child : FirstChild(node, WalkedChildren().features)) {
    if (IsNamed(child.first, names::kFeature)) {
      LoadFeature(child.second, node, pathPrefix, parentState);
    }
  }
}

void FeatureManagerImpl::LoadFeature(const ptree& feature, const ptree& enclosing,
                                     std::string& pathPrefix, bool parentState) {
  // An element without attributes has no name and ends at the name check
  // below, where the observer hears of it.
  const ptree& attributes = FirstChild(feature, WalkedChildren().attributes);
  const std::string* name = nullptr;
  const std::string* enabledValue = nullptr;
  for (const ptree::value_type& attribute : attributes) {
    if (IsNamed(attribute.first, names::kName)) {
      name = &attribute.second.data();
    } else if (IsNamed(attribute.first, names::kEnabled)) {
      enabledValue = &attribute.second.data();
    }
  }
  if (name == nullptr || name->empty()) {
    if (loadObserver != nullptr) loadObserver->OnUnnamedFeature(feature, pathPrefix);
    return;
  }

  const bool enabledMark = enabledValue != nullptr && IsNamed(*enabledValue, names::kEnabledTrue);
  const char* const consultedKind = enabledMark ? names::kDisable : names::kEnable;
  const ptree* matchedEntry = FindMatchingConfigEntry(feature, consultedKind);
  const bool ownState = enabledMark ? matchedEntry == nullptr : matchedEntry != nullptr;
  const bool state = ownState && parentState;

  const std::size_t prefixLength = pathPrefix.size();
  pathPrefix += *name;
  // A feature's first nested feature sorts right after it, and so does each
  // next sibling when the siblings are listed in sorted order: inserting at
  // the position after the last stored path then takes two comparisons
  // instead of a search, and a wrong guess costs only those two.
  const std::size_t statesBefore = featureStates.size();
  lastStoredState =
      featureStates.emplace_hint(After(featureStates, lastStoredState), pathPrefix, state);
  const bool stored = featureStates.size() != statesBefore;

  if (loadObserver != nullptr) {
    FeatureLoadRecord record;
    record.element = &feature;
    record.enclosing = &enclosing;
    record.path = pathPrefix;
    record.enabledValue = enabledValue;
    record.enabledMark = enabledMark;
    record.consultedKind = consultedKind;
    record.matchedEntry = matchedEntry;
    record.ownState = ownState;
    record.parentState = parentState;
    record.state = state;
    record.stored = stored;
    loadObserver->OnFeature(record);
    ReportSecondContainers(feature, true, *loadObserver);
  }

  LoadProperties(feature, pathPrefix);
  pathPrefix += '/';
  LoadFeatures(feature, pathPrefix, state);
  pathPrefix.resize(prefixLength);
}

// The feature's list is looked up once, when its first property is stored,
// and given room for all the property elements at once.
void FeatureManagerImpl::LoadProperties(const ptree& feature, const std::string& featurePath) {
  const ptree& properties = FirstChild(feature, WalkedChildren().properties);
  PropertyListSlot slot{featurePath, nullptr, 0};
  for (const ptree::value_type& child : properties) {
    if (IsNamed(child.first, names::kProperty)) ++slot.room;
  }
  for (const ptree::value_type& child : properties) {
    if (IsNamed(child.first, names::kProperty)) LoadProperty(child.second, slot);
  }
}

void FeatureManagerImpl::LoadProperty(const ptree& property, PropertyListSlot& slot) {
  const ptree& attributes = FirstChild(property, WalkedChildren().attributes);
  const std::string* name = nullptr;
  const std::string* value = nullptr;
  for (const ptree::value_type& attribute : attributes) {
    if (IsNamed(attribute.first, names::kName)) {
      name = &attribute.second.data();
    } else if (IsNamed(attribute.first, names::kValue)) {
      value = &attribute.second.data();
    }
  }
  if (name == nullptr || name->empty()) {
    if (loadObserver != nullptr) loadObserver->OnSkipped(property, SkipReason::kUnnamedProperty);
    return;
  }
  if (slot.list == nullptr) {
    lastStoredProperties = featureProperties.try_emplace(
        After(featureProperties, lastStoredProperties), slot.featurePath);
    slot.list = &lastStoredProperties->second;
    slot.list->reserve(slot.list->size() + slot.room);
  }
  slot.list->emplace_back(*name, value != nullptr ? *value : std::string());
}

}  // namespace ostra
