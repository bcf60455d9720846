// The manager's ordered containers of feature paths, as types. Light on
// purpose: every reader of the manager's header includes this one.

#ifndef OSTRA_SRC_STATE_FEATURE_CONTAINERS_H_
#define OSTRA_SRC_STATE_FEATURE_CONTAINERS_H_

#include <map>
#include <set>
#include <string>

#include "ostra/feature_manager.h"

namespace ostra {

// The manager's containers, in the strings' own order: byte for byte,
// letter case significant, a prefix first.
using FeatureStateMap = std::map<std::string, bool>;
using FeaturePropertyMap = std::map<std::string, FeaturePropertyList>;
using FeaturePathSet = std::set<std::string>;

// An entry of the state map; map nodes never move, so an index may point
// at them for as long as the entry exists.
using FeatureStateEntry = FeatureStateMap::value_type;

}  // namespace ostra

#endif  // OSTRA_SRC_STATE_FEATURE_CONTAINERS_H_
