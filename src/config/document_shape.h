// The shape of a configuration document as the loading walk reads it: which
// element stands where, which attributes each reads, and which are the
// condition attributes of a config entry. This is the one statement of the
// format inside the code; the walk fetches its children through it, the
// reports to a LoadObserver follow it, the tool words its placement advice
// from it, and a test holds schema/features.xsd to it.

#ifndef OSTRA_SRC_CONFIG_DOCUMENT_SHAPE_H_
#define OSTRA_SRC_CONFIG_DOCUMENT_SHAPE_H_

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include <boost/property_tree/ptree.hpp>

#include "config/condition_list.h"
#include "config/document_names.h"

namespace ostra {

// The kinds of element the walk reads, by the place they stand in.
enum class ElementRole {
  kDocument,     // the document level, whose first "Features" is read
  kFeatureList,  // a "Features" element that is read
  kFeature,      // a "Feature" element in a Features list
  kConfigs,      // the first "Configs" of a Feature
  kConfigEntry,  // an "Enable" or "Disable" in that Configs
  kProperties,   // the first "Properties" of a Feature
  kProperty,     // a "Property" in that Properties
};

// Every role, in the format's order: each container before what it holds.
constexpr ElementRole kElementRoles[] = {ElementRole::kDocument,    ElementRole::kFeatureList,
                                         ElementRole::kFeature,     ElementRole::kConfigs,
                                         ElementRole::kConfigEntry, ElementRole::kProperties,
                                         ElementRole::kProperty};

// A child element the walk reads in an element of some role, and the role
// it then has.
struct ReadChild {
  std::string name;
  ElementRole role;
};

// What the walk reads of an element of one role: the child elements (of
// each name only the first when `firstOfEachName`) and the attributes.
// Everything else in it, text included, is passed over.
struct ElementShape {
  std::vector<ReadChild> children;
  std::vector<std::string> attributes;
  bool firstOfEachName = false;
};

// The shape of an element of `role`.
const ElementShape& ShapeOf(ElementRole role);

// A condition attribute and the list it holds. The matcher gives each list
// its test; the config entry's shape reads exactly these attributes.
struct ConditionAttribute {
  std::string_view name;
  ConditionList list;
};
constexpr ConditionAttribute kConditionAttributes[] = {
    {names::kPlatform, ConditionList::kPlatform},
    {names::kLanguage, ConditionList::kLanguage},
    {names::kLicensing, ConditionList::kLicensing}};
static_assert(sizeof kConditionAttributes / sizeof kConditionAttributes[0] == kConditionListCount,
              "one condition attribute for each kind of list");

// Sets `kind` to the list the condition attribute `name` holds; false for
// any other attribute. Inline, as the loading walk asks it of every
// attribute of every config entry.
inline bool ConditionListNamed(std::string_view name, ConditionList& kind) {
  for (const ConditionAttribute& attribute : kConditionAttributes) {
    if (name == attribute.name) {
      kind = attribute.list;
      return true;
    }
  }
  return false;
}

// The empty tree FirstChild gives for a missing child.
const boost::property_tree::ptree& EmptyChild();

// The keys of the children the loading walk fetches, named after the
// feature element's containers of the shape. They are built once, so that
// no fetch of any element builds a key.
struct ChildKeys {
  using Key = boost::property_tree::ptree::key_type;
  Key features;
  Key configs;
  Key properties;
  Key attributes;
};
// The keys as WalkedChildren gives them; built once, by its first call.
ChildKeys BuildWalkedChildren();
// Inline, as the walk asks for a key several times for every element: the
// call then costs one test that the keys are built.
inline const ChildKeys& WalkedChildren() {
  static const ChildKeys keys = BuildWalkedChildren();
  return keys;
}

// The first child of `node` keyed `key` (one of WalkedChildren()'s), or an
// empty tree when there is none: the child get_child gives for the path of
// that one key. Inline, as the walk asks it several times of every element.
inline const boost::property_tree::ptree& FirstChild(const boost::property_tree::ptree& node,
                                                     const ChildKeys::Key& key) {
  // get_child cuts its path into keys and looks each up with find, after
  // copying the path; a key without the path separator is its own one-key
  // path, so one find gives its answer without the copy and the cut.
  const auto found = node.find(key);
  return found == node.not_found() ? EmptyChild() : found->second;
}

}  // namespace ostra

#endif  // OSTRA_SRC_CONFIG_DOCUMENT_SHAPE_H_
