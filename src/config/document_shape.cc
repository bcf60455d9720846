/*
 * Holds the format's table, one constant shape per element role, and derives the walk's look-up
 * keys from it. BuildWalkedChildren asks ChildNameFor for each container's name, which searches
 * the shape ShapeOf returns. The shapes and the empty tree are function-local statics, so
 * references to them outlive the calls.
 */
#include "config/document_shape.h"

#include <algorithm>

namespace ostra {

using boost::property_tree::ptree;

namespace {

std::vector<std::string> ConditionAttributeNames() {
  std::vector<std::string> names;
  for (const ConditionAttribute& attribute : kConditionAttributes)
    names.emplace_back(attribute.name);
  return names;
}

// The name of the child of role `role` that an element of `container`
// reads.
const std::string& ChildNameFor(ElementRole container, ElementRole role) {
  const std::vector<ReadChild>& children = ShapeOf(container).children;
  // `container` must list `role`, since the result is dereferenced without a test against end().
  return std::find_if(children.begin(), children.end(),
                      [role](const ReadChild& child) { return child.role == role; })
      ->name;
}

}  // namespace

const ElementShape& ShapeOf(ElementRole role) {
  using R = ElementRole;
  static const ElementShape kDocument{{{names::kFeatures, R::kFeatureList}}, {}, true};
  static const ElementShape kFeatureList{{{names::kFeature, R::kFeature}}, {}, false};
  // Features leads back to kFeatureList, which is what lets features nest to any depth.
  static const ElementShape kFeature{{{names::kConfigs, R::kConfigs},
                                      {names::kProperties, R::kProperties},
                                      {names::kFeatures, R::kFeatureList}},
                                     {names::kName, names::kEnabled},
                                     true};
  static const ElementShape kConfigs{
      {{names::kEnable, R::kConfigEntry}, {names::kDisable, R::kConfigEntry}}, {}, false};
  static const ElementShape kConfigEntry{{}, ConditionAttributeNames(), false};
  // HearUnnamedProperty takes the Property name from the front of this list, so it must stay
  // first.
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
    // Leaves the switch for the final return, so every path returns a shape.
    case R::kProperty:
      break;
  }
  return kProperty;
}

const ptree& EmptyChild() {
  // Shared by every look-up and never modified; initialised once, thread-safely.
  static const ptree kEmptyTree;
  return kEmptyTree;
}

ChildKeys BuildWalkedChildren() {
  // Must follow the field order of ChildKeys: all four share one type, so a swap would still
  // compile.
  return {ChildNameFor(ElementRole::kFeature, ElementRole::kFeatureList),
          ChildNameFor(ElementRole::kFeature, ElementRole::kConfigs),
          ChildNameFor(ElementRole::kFeature, ElementRole::kProperties), names::kAttributes};
}

}  // namespace ostra
