// A hook through which tools watch the loading walk decide each feature
// element, so that explanations come from the decisions themselves.

#ifndef OSTRA_SRC_CONFIG_LOAD_OBSERVER_H_
#define OSTRA_SRC_CONFIG_LOAD_OBSERVER_H_

#include <string>

#include <boost/property_tree/ptree.hpp>

namespace ostra {

// What the walk decided for one named feature element.
struct FeatureLoadRecord {
  const boost::property_tree::ptree* element = nullptr;
  // The node whose "Features" list holds the element: the enclosing
  // feature element, or the document itself at the top level.
  const boost::property_tree::ptree* enclosing = nullptr;
  std::string path;
  // The value of the last "enabled" attribute, or null when there is none.
  const std::string* enabledValue = nullptr;
  // True when "enabled" is exactly "1": then only Disable entries are
  // consulted, otherwise only Enable entries.
  bool enabledMark = false;
  // The name of the entries consulted: "Disable" or "Enable".
  const char* consultedKind = nullptr;
  // The first config entry of the consulted kind that matched, or null.
  const boost::property_tree::ptree* matchedEntry = nullptr;
  bool ownState = false;     // after the rule check
  bool parentState = false;  // the state of the enclosing element
  bool state = false;        // ownState AND parentState
  // False when an earlier element with the same path already fixed the
  // stored state, so this state was not stored.
  bool stored = false;
};

// Why the walk passed over an element without reading it.
enum class SkipReason {
  // A "Features", "Configs" or "Properties" element after the first one of
  // that name in the same feature element, or a second top-level
  // "Features": only the first is read.
  kSecondContainer,
  // A "Property" element without a name, or with an empty one.
  kUnnamedProperty,
};

class LoadObserver {
 public:
  virtual ~LoadObserver() = default;
  // Called for every feature element with a non-empty name, in visiting
  // order (depth first, document order), before its nested features.
  virtual void OnFeature(const FeatureLoadRecord& record) = 0;
  // Called for a "Feature" element that has no name (or an empty one) and
  // is therefore skipped with everything inside it. `pathPrefix` is the
  // path of the enclosing feature followed by '/', or empty at the top.
  virtual void OnUnnamedFeature(const boost::property_tree::ptree& element,
                                const std::string& pathPrefix) {
    static_cast<void>(element);
    static_cast<void>(pathPrefix);
  }
  // Called for an element the walk passes over, for `reason`, at the point
  // of the walk where it does so.
  virtual void OnSkipped(const boost::property_tree::ptree& element, SkipReason reason) {
    static_cast<void>(element);
    static_cast<void>(reason);
  }
};

}  // namespace ostra

#endif  // OSTRA_SRC_CONFIG_LOAD_OBSERVER_H_
