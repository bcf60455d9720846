// The walk that turns a configuration tree into feature states and
// properties.

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <vector>

#include <boost/property_tree/ptree.hpp>

#include "config/configuration_reader.h"
#include "config/document_names.h"
#include "config/load_observer.h"
#include "fast/list_answers.h"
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

const ElementShape& ShapeOf(ElementRole role) {
  using R = ElementRole;
  static const ElementShape kDocument{{{names::kFeatures, R::kFeatureList}}, {}, true};
  static const ElementShape kFeatureList{{{names::kFeature, R::kFeature}}, {}, false};
  static const ElementShape kFeature{{{names::kConfigs, R::kConfigs},
                                      {names::kProperties, R::kProperties},
                                      {names::kFeatures, R::kFeatureList}},
                                     {names::kName, names::kEnabled},
                                     true};
  static const ElementShape kConfigs{
      {{names::kEnable, R::kConfigEntry}, {names::kDisable, R::kConfigEntry}}, {}, false};
  static const ElementShape kConfigEntry{
      {}, {names::kPlatform, names::kLanguage, names::kLicensing}, false};
  static const ElementShape kProperties{{{names::kProperty, R::kProperty}}, {}, false};
  static const ElementShape kProperty{{}, {names::kName, names::kValue}, false};
  switch (role) {
    case R::kDocument:
      return kDocument;
    case R::kFeatureList:
      return kFeatureList;
    case R::kFeature:
      return kFeature;
    case R::kConfigs:
      return kConfigs;
    case R::kConfigEntry:
      return kConfigEntry;
    case R::kProperties:
      return kProperties;
    case R::kProperty:
      break;
  }
  return kProperty;
}

const std::vector<std::string>& ReadElementNames() {
  static const std::vector<std::string> kNames = [] {
    std::vector<std::string> all;
    for (ElementRole role :
         {ElementRole::kDocument, ElementRole::kFeature, ElementRole::kFeatureList,
          ElementRole::kConfigs, ElementRole::kProperties}) {
      for (const ReadChild& child : ShapeOf(role).children) {
        if (std::find(all.begin(), all.end(), child.name) == all.end()) all.push_back(child.name);
      }
    }
    return all;
  }();
  return kNames;
}

namespace {

// The position just after `entry`: where the next path in sorted order
// goes.
template <class Map>
typename Map::iterator After(Map& map, typename Map::iterator entry) {
  return entry == map.end() ? entry : std::next(entry);
}

// Tells `observer` of every attribute of `element` (`attributes`, its
// first "<xmlattr>" child) that the walk does not read in `role`, and of every one that a later one
// of the same name replaces.
void ReportAttributes(const ptree& element, const ptree& attributes, ElementRole role,
                      LoadObserver& observer) {
  const std::vector<std::string>& read = ShapeOf(role).attributes;
  for (auto attribute = attributes.begin(); attribute != attributes.end(); ++attribute) {
    SkippedAttribute skipped;
    skipped.element = &element;
    skipped.role = role;
    skipped.name = &attribute->first;
    skipped.value = &attribute->second.data();
    const bool known = std::find(read.begin(), read.end(), attribute->first) != read.end();
    if (!known) {
      skipped.reason = SkipReason::kUnreadAttribute;
    } else if (std::any_of(attributes.begin(), attribute, [&](const ptree::value_type& earlier) {
                 return earlier.first == attribute->first;
               })) {
      skipped.reason = SkipReason::kRepeatedAttribute;
    } else {
      continue;
    }
    observer.OnSkippedAttribute(skipped);
  }
}

// The role a child named `name` has in an element of `role`, or null when
// the walk does not read it there.
const ReadChild* ReadChildNamed(ElementRole role, const std::string& name) {
  for (const ReadChild& child : ShapeOf(role).children) {
    if (child.name == name) return &child;
  }
  return nullptr;
}

std::uint32_t BitOf(const ReadChild& child, const ElementShape& shape) {
  return std::uint32_t{1} << static_cast<unsigned>(&child - shape.children.data());
}

// Tells `observer` what the walk passes over in `element` of `role`: its
// unread attributes, text, unread children and the containers after the
// first of their name; then the same for the children it reads, down to
// the next feature elements, which LoadFeature reports itself.
void ReportElement(const ptree& element, ElementRole role, LoadObserver& observer) {
  bool attributesMet = false;
  const ElementShape& shape = ShapeOf(role);
  // The read children met so far, one bit per entry of shape.children
  // (a shape names a handful).
  std::uint32_t met = 0;
  for (const ptree::value_type& child : element) {
    if (IsNamed(child.first, names::kAttributes)) {
      // Only the first attribute set is what the walk's look-up finds.
      if (!attributesMet && role != ElementRole::kDocument) {
        ReportAttributes(element, child.second, role, observer);
      }
      attributesMet = true;
      continue;
    }
    SkippedElement skipped;
    skipped.element = &child.second;
    skipped.name = &child.first;
    skipped.container = &element;
    skipped.containerRole = role;
    const ReadChild* read = ReadChildNamed(role, child.first);
    if (read == nullptr) {
      skipped.reason =
          IsNamed(child.first, names::kText) ? SkipReason::kText : SkipReason::kUnreadElement;
    } else if (shape.firstOfEachName && (met & BitOf(*read, shape)) != 0) {
      skipped.reason = SkipReason::kSecondContainer;
    } else {
      met |= BitOf(*read, shape);
      if (read->role != ElementRole::kFeature) ReportElement(child.second, read->role, observer);
      continue;
    }
    observer.OnSkipped(skipped);
  }
}

// Evaluates every config entry in the feature's first Configs, consulted
// or not, for the observer.
void ReportConfigEntries(const FeatureManagerImpl& manager, const ptree& feature,
                         const char* consultedKind, LoadObserver& observer) {
  for (const ptree::value_type& entry : FirstChild(feature, WalkedChildren().configs)) {
    if (!IsNamed(entry.first, names::kEnable) && !IsNamed(entry.first, names::kDisable)) continue;
    ConfigEntryRecord record;
    record.feature = &feature;
    record.entry = &entry.second;
    record.kind = &entry.first;
    record.consulted = entry.first == consultedKind;
    record.matches = manager.EvaluateConfigEntry(entry.second, record.conditions);
    observer.OnConfigEntry(record);
  }
}

// Points the manager's `slot` at `answers` for as long as it lives, so that
// the pointer never outlasts the walk, however the walk ends.
class AnswersForWalk {
 public:
  AnswersForWalk(ListAnswers*& slot, ListAnswers& answers) : slot_(slot) { slot_ = &answers; }
  ~AnswersForWalk() { slot_ = nullptr; }
  AnswersForWalk(const AnswersForWalk&) = delete;
  AnswersForWalk& operator=(const AnswersForWalk&) = delete;

 private:
  ListAnswers*& slot_;
};

}  // namespace

// The reports for one feature element and for a nameless property. They
// are kept out of line, with external linkage, so that they are not folded
// into their one caller: the walk's own code then stays as compact as it is
// without them.
void ReportFeature(const FeatureManagerImpl& manager, const FeatureLoadRecord& record,
                   LoadObserver& observer) {
  observer.OnFeature(record);
  if (!observer.HearsDetail()) return;
  ReportElement(*record.element, ElementRole::kFeature, observer);
  ReportConfigEntries(manager, *record.element, record.consultedKind, observer);
}

void ReportUnnamedProperty(const ptree& property, LoadObserver& observer) {
  if (!observer.HearsDetail()) return;
  SkippedElement skipped;
  skipped.element = &property;
  skipped.name = &ShapeOf(ElementRole::kProperties).children.front().name;
  skipped.containerRole = ElementRole::kProperties;
  skipped.reason = SkipReason::kUnnamedProperty;
  observer.OnSkipped(skipped);
}

void ReportUnnamedFeature(const ptree& feature, const std::string& pathPrefix,
                          LoadObserver& observer) {
  if (observer.HearsDetail()) {
    ReportAttributes(feature, FirstChild(feature, WalkedChildren().attributes),
                     ElementRole::kFeature, observer);
  }
  observer.OnUnnamedFeature(feature, pathPrefix);
}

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
  if (loadObserver != nullptr && loadObserver->HearsDetail()) {
    ReportElement(tree, ElementRole::kDocument, *loadObserver);
  }
  {
    ListAnswers answers;
    const AnswersForWalk scope(listAnswers, answers);
    LoadFeatures(tree, pathPrefix, true);
  }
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
    if (loadObserver != nullptr) ReportUnnamedFeature(feature, pathPrefix, *loadObserver);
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
    ReportFeature(*this, record, *loadObserver);
  }

  LoadProperties(feature, pathPrefix);
  pathPrefix += kPathSeparator;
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
    if (loadObserver != nullptr) ReportUnnamedProperty(property, *loadObserver);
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
