// What exists only while one document loads: the observer that hears the
// walk, the answers condition matching gave for the list values met so far,
// and where the walk stored last. The walk builds one on its stack where it
// starts and hands it down; nothing of it outlives the load.

#ifndef OSTRA_SRC_CONFIG_LOAD_SESSION_H_
#define OSTRA_SRC_CONFIG_LOAD_SESSION_H_

#include <cstddef>
#include <iterator>
#include <string>

#include <boost/property_tree/ptree_fwd.hpp>

#include "config/list_answers.h"
#include "config/load_observer.h"
#include "state/feature_containers.h"

namespace ostra {

class FeatureManagerImpl;

// Where the properties of one feature element go: the feature's list in
// featureProperties, found when the first of them is stored, and the
// number of property elements the element holds.
struct PropertyListSlot {
  const std::string& featurePath;
  FeaturePropertyList* list;
  std::size_t room;
};

// One load into a manager's two maps, which must outlive the session.
// `observer` may be null: then no report is made and the walk does none of
// their work. Not thread-safe; used on the constructing thread only.
class LoadSession {
 public:
  LoadSession(FeatureStateMap& states, FeaturePropertyMap& properties, LoadReports* observer)
      : states_(states),
        properties_(properties),
        lastState_(states.end()),
        lastProperties_(properties.end()),
        observer_(observer) {}
  LoadSession(const LoadSession&) = delete;
  LoadSession& operator=(const LoadSession&) = delete;

  // Stores `state` under `path` unless the path has a state already;
  // returns whether it did. Throws std::bad_alloc, storing nothing.
  bool StoreStateIfAbsent(const std::string& path, bool state) {
    // A feature's first nested feature sorts right after it, and so does
    // each next sibling when the siblings are listed in sorted order:
    // inserting at the position after the last stored path then takes two
    // comparisons instead of a search, and a wrong guess costs only those
    // two.
    const std::size_t before = states_.size();
    lastState_ = states_.emplace_hint(After(states_, lastState_), path, state);
    return states_.size() != before;
  }

  // The property list of `path`, made empty when the path has none yet.
  // Throws std::bad_alloc, changing nothing.
  FeaturePropertyList& PropertiesOf(const std::string& path) {
    lastProperties_ = properties_.try_emplace(After(properties_, lastProperties_), path);
    return lastProperties_->second;
  }

  // The answers of this load's list tests; see ListAnswers.
  ListAnswers& answers() { return answers_; }

  bool observed() const { return observer_ != nullptr; }

  // The reports to the observer; each requires observed(). They go
  // through the observer's virtual functions (config/load_observer.h), so
  // the walk's own code stays as compact as it is without them and the
  // shared libraries carry none of the reporting.

  // What the walk passes over at the document level.
  void ReportDocument(const boost::property_tree::ptree& document) {
    observer_->HearDocument(document);
  }
  // A named feature element as decided, with what the walk passes over in
  // it and its config entries, evaluated by `manager`.
  void ReportFeature(const FeatureManagerImpl& manager, const FeatureLoadRecord& record) {
    observer_->HearFeature(manager, record, answers_);
  }
  void ReportUnnamedFeature(const boost::property_tree::ptree& feature,
                            const std::string& pathPrefix) {
    observer_->HearUnnamedFeature(feature, pathPrefix);
  }
  void ReportUnnamedProperty(const boost::property_tree::ptree& property) {
    observer_->HearUnnamedProperty(property);
  }
  void ReportProperty(const boost::property_tree::ptree& property, const std::string& featurePath,
                      const std::string& name) {
    observer_->HearProperty(property, featurePath, name);
  }

 private:
  // The position just after `entry`: where the next path in sorted order
  // goes.
  template <class Map>
  static typename Map::iterator After(Map& map, typename Map::iterator entry) {
    return entry == map.end() ? entry : std::next(entry);
  }

  FeatureStateMap& states_;
  FeaturePropertyMap& properties_;
  FeatureStateMap::iterator lastState_;
  FeaturePropertyMap::iterator lastProperties_;
  LoadReports* observer_;
  ListAnswers answers_;
};

}  // namespace ostra

#endif  // OSTRA_SRC_CONFIG_LOAD_SESSION_H_
