// The walk that turns a configuration tree into feature states and
// properties. What only the load needs lives in the LoadSession it hands
// down; load_reports.cc tells an observer what the walk did.

#include <string>

#include <boost/property_tree/ptree.hpp>

#include "config/configuration_reader.h"
#include "config/document_names.h"
#include "config/document_shape.h"
#include "config/load_session.h"
#include "lookup/path_index.h"
#include "state/feature_manager_impl.h"

namespace ostra {

using boost::property_tree::ptree;

void FeatureManagerImpl::LoadConfigurationFromStream(std::istream& config) {
  ptree tree;
  ReadConfigurationTree(config, tree);
  LoadTree(tree, nullptr);
}

void FeatureManagerImpl::LoadConfigurationFromFile(const std::string& path) {
  ptree tree;
  ReadConfigurationTree(path, tree);
  LoadTree(tree, nullptr);
}

// The key function of the reports' interface: its virtual table and type
// information live here, in both shared libraries, which the implementation
// of the reports does not.
LoadReports::~LoadReports() = default;

void FeatureManagerImpl::LoadTree(const ptree& tree, LoadReports* observer) {
  // The session, with its answers, goes before the index is built, so the
  // two never take memory at the same time.
  {
    LoadSession session(featureStates, featureProperties, observer);
    if (session.observed()) session.ReportDocument(tree);
    std::string pathPrefix;
    LoadFeatures(session, tree, pathPrefix, true);
  }
  indexes->features.Rebuild(featureStates, featureProperties);
}

// `pathPrefix` is a buffer shared along the walk: each level appends to it
// and restores it before returning, so paths are built without copies.
void FeatureManagerImpl::LoadFeatures(LoadSession& session, const ptree& node,
                                      std::string& pathPrefix, bool parentState) {
  for (const ptree::value_type& child : FirstChild(node, WalkedChildren().features)) {
    if (IsNamed(child.first, names::kFeature)) {
      LoadFeature(session, child.second, node, pathPrefix, parentState);
    }
  }
}

void FeatureManagerImpl::LoadFeature(LoadSession& session, const ptree& feature,
                                     const ptree& enclosing, std::string& pathPrefix,
                                     bool parentState) {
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
    if (session.observed()) session.ReportUnnamedFeature(feature, pathPrefix);
    return;
  }

  const bool enabledMark = enabledValue != nullptr && IsNamed(*enabledValue, names::kEnabledTrue);
  const char* const consultedKind = enabledMark ? names::kDisable : names::kEnable;
  const ptree* matchedEntry = nullptr;
  const bool entryMatched = enabledMark
                                ? DisableConfigMatches(feature, &matchedEntry, &session.answers())
                                : EnableConfigMatches(feature, &matchedEntry, &session.answers());
  const bool ownState = OwnStateOf(enabledMark, entryMatched);
  const bool state = WalkedStateOf(ownState, parentState);

  const std::size_t prefixLength = pathPrefix.size();
  pathPrefix += *name;
  const bool stored = session.StoreStateIfAbsent(pathPrefix, state);

  if (session.observed()) {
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
    session.ReportFeature(*this, record);
  }

  LoadProperties(session, feature, pathPrefix);
  pathPrefix += kPathSeparator;
  LoadFeatures(session, feature, pathPrefix, state);
  pathPrefix.resize(prefixLength);
}

// The feature's list is looked up once, when its first property is stored,
// and given room for all the property elements at once.
void FeatureManagerImpl::LoadProperties(LoadSession& session, const ptree& feature,
                                        const std::string& featurePath) {
  const ptree& properties = FirstChild(feature, WalkedChildren().properties);
  PropertyListSlot slot{featurePath, nullptr, 0};
  for (const ptree::value_type& child : properties) {
    if (IsNamed(child.first, names::kProperty)) ++slot.room;
  }
  for (const ptree::value_type& child : properties) {
    if (IsNamed(child.first, names::kProperty)) LoadProperty(session, child.second, slot);
  }
}

void FeatureManagerImpl::LoadProperty(LoadSession& session, const ptree& property,
                                      PropertyListSlot& slot) {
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
    if (session.observed()) session.ReportUnnamedProperty(property);
    return;
  }
  if (slot.list == nullptr) {
    slot.list = &session.PropertiesOf(slot.featurePath);
    slot.list->reserve(slot.list->size() + slot.room);
  }
  slot.list->emplace_back(*name, value != nullptr ? *value : std::string());
  if (session.observed()) session.ReportProperty(property, slot.featurePath, *name);
}

}  // namespace ostra
