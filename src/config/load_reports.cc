// The reports of the loading walk to a LoadObserver: what the walk decided
// and what it passed over, told in the terms of the document's shape. Only
// the internal library holds this file; the shared libraries reach it only
// through the virtual table of an observer, which no host passes.

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include <boost/property_tree/ptree.hpp>

#include "config/document_shape.h"
#include "config/list_answers.h"
#include "config/load_observer.h"
#include "state/feature_manager_impl.h"

namespace ostra {
namespace {

using boost::property_tree::ptree;

// Tells `observer` of every attribute of `element` (`attributes`, its
// first "<xmlattr>" child) that the walk does not read in `role`, and of
// every one that a later one of the same name replaces.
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
                         const char* consultedKind, ListAnswers& answers, LoadObserver& observer) {
  for (const ptree::value_type& entry : FirstChild(feature, WalkedChildren().configs)) {
    if (!IsNamed(entry.first, names::kEnable) && !IsNamed(entry.first, names::kDisable)) continue;
    ConfigEntryRecord record;
    record.feature = &feature;
    record.entry = &entry.second;
    record.kind = &entry.first;
    record.consulted = entry.first == consultedKind;
    record.matches = manager.EvaluateConfigEntry(entry.second, &record.conditions, &answers);
    observer.OnConfigEntry(record);
  }
}

}  // namespace

void LoadObserver::HearDocument(const ptree& document) {
  if (HearsDetail()) ReportElement(document, ElementRole::kDocument, *this);
}

void LoadObserver::HearFeature(const FeatureManagerImpl& manager, const FeatureLoadRecord& record,
                               ListAnswers& answers) {
  OnFeature(record);
  if (!HearsDetail()) return;
  ReportElement(*record.element, ElementRole::kFeature, *this);
  ReportConfigEntries(manager, *record.element, record.consultedKind, answers, *this);
}

void LoadObserver::HearUnnamedProperty(const ptree& property) {
  if (!HearsDetail()) return;
  SkippedElement skipped;
  skipped.element = &property;
  skipped.name = &ShapeOf(ElementRole::kProperties).children.front().name;
  skipped.containerRole = ElementRole::kProperties;
  skipped.reason = SkipReason::kUnnamedProperty;
  OnSkipped(skipped);
}

void LoadObserver::HearProperty(const ptree& property, const std::string& featurePath,
                                const std::string& name) {
  if (HearsDetail()) OnProperty({&property, &featurePath, &name});
}

void LoadObserver::HearUnnamedFeature(const ptree& feature, const std::string& pathPrefix) {
  if (HearsDetail()) {
    ReportAttributes(feature, FirstChild(feature, WalkedChildren().attributes),
                     ElementRole::kFeature, *this);
  }
  OnUnnamedFeature(feature, pathPrefix);
}

}  // namespace ostra
