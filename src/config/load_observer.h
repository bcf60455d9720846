// A hook through which tools watch the loading walk decide each feature
// element, so that explanations come from the decisions themselves.

#ifndef OSTRA_SRC_CONFIG_LOAD_OBSERVER_H_
#define OSTRA_SRC_CONFIG_LOAD_OBSERVER_H_

#include <string>
#include <vector>

#include <boost/property_tree/ptree.hpp>

#include "config/document_shape.h"

namespace ostra {

class FeatureManagerImpl;
class ListAnswers;

// How one condition attribute of a config entry fared against the context.
struct ConditionOutcome {
  std::string attribute;                          // "platform", "language" or "licensing"
  ConditionList list = ConditionList::kPlatform;  // the kind that attribute holds
  std::string value;                              // exactly as the document wrote it
  bool matches = false;
  // A later attribute of the same name replaced this result.
  bool superseded = false;
};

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

// Why the walk passed over an element, a run of text or an attribute
// without reading it.
enum class SkipReason {
  // A "Features", "Configs" or "Properties" element after the first one of
  // that name in the same feature element, or a second top-level
  // "Features": only the first is read.
  kSecondContainer,
  // A "Property" element without a name, or with an empty one.
  kUnnamedProperty,
  // An element whose name the walk does not read where it stands: a name
  // outside the format ('feature', 'Propety'), or one of the format in the
  // wrong place (a Feature directly inside a Feature).
  kUnreadElement,
  // Text content, which the walk never reads.
  kText,
  // An attribute whose name the element's role does not read.
  kUnreadAttribute,
  // An attribute given again on the same element: the walk keeps the last
  // occurrence, so the earlier ones have no effect.
  kRepeatedAttribute,
};

// A child of an element that the walk passed over.
struct SkippedElement {
  const boost::property_tree::ptree* element = nullptr;  // the child itself
  const std::string* name = nullptr;  // its key: an element name, or names::kText
  // The element it stands in; null for an unnamed Property, which the walk
  // reports from the Property alone.
  const boost::property_tree::ptree* container = nullptr;
  ElementRole containerRole = ElementRole::kDocument;
  SkipReason reason = SkipReason::kUnreadElement;
};

// An attribute that the walk passed over.
struct SkippedAttribute {
  const boost::property_tree::ptree* element = nullptr;  // the element that carries it
  ElementRole role = ElementRole::kDocument;
  const std::string* name = nullptr;
  const std::string* value = nullptr;
  SkipReason reason = SkipReason::kUnreadAttribute;
};

// One config entry of a named feature element, evaluated against the
// manager's context whether the walk consults it or not.
struct ConfigEntryRecord {
  const boost::property_tree::ptree* feature = nullptr;
  const boost::property_tree::ptree* entry = nullptr;
  const std::string* kind = nullptr;  // "Enable" or "Disable"
  // Whether the walk consults entries of this kind for the feature.
  bool consulted = false;
  bool matches = false;
  // Each condition attribute with its own result, in document order.
  std::vector<ConditionOutcome> conditions;
};

// A named property element that the walk read into a feature's list.
struct PropertyRecord {
  const boost::property_tree::ptree* element = nullptr;
  const std::string* featurePath = nullptr;
  const std::string* name = nullptr;  // as the list holds it
};

// The reports the walk makes, one call for each step it reports. The
// walk, and so the shared libraries, know an observer only as this
// interface, whose virtual table and type information the library holds
// (configuration_loader.cc); LoadObserver implements it in
// load_reports.cc, which only the internal library that the tool and the
// tests link holds. No host passes an observer, so neither shared library
// carries any code of the reports.
class LoadReports {
 public:
  virtual ~LoadReports();
  virtual void HearDocument(const boost::property_tree::ptree& document) = 0;
  // `manager` evaluates the config entries, with the load's `answers`.
  virtual void HearFeature(const FeatureManagerImpl& manager, const FeatureLoadRecord& record,
                           ListAnswers& answers) = 0;
  virtual void HearUnnamedFeature(const boost::property_tree::ptree& feature,
                                  const std::string& pathPrefix) = 0;
  virtual void HearUnnamedProperty(const boost::property_tree::ptree& property) = 0;
  virtual void HearProperty(const boost::property_tree::ptree& property,
                            const std::string& featurePath, const std::string& name) = 0;
};

// Everything below is called only while a manager is built with an
// observer; a manager built without one does none of this work. Calls come
// on the constructing thread, in visiting order; the pointers in what they
// pass point into the configuration tree and stay valid as long as it.
class LoadObserver : public LoadReports {
 public:
  // Each turns one step of the walk into the calls below, in the terms of
  // the document's shape. Not meant to be overridden.
  void HearDocument(const boost::property_tree::ptree& document) override;
  void HearFeature(const FeatureManagerImpl& manager, const FeatureLoadRecord& record,
                   ListAnswers& answers) override;
  void HearUnnamedFeature(const boost::property_tree::ptree& feature,
                          const std::string& pathPrefix) override;
  void HearUnnamedProperty(const boost::property_tree::ptree& property) override;
  void HearProperty(const boost::property_tree::ptree& property, const std::string& featurePath,
                    const std::string& name) override;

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
  // Whether the observer hears the calls below: what the walk passes over
  // and the config entries. An observer that needs only the feature
  // elements answers false and spares the walk that work.
  virtual bool HearsDetail() const { return true; }
  // Called for every child the walk passes over in an element it reads;
  // what lies inside a skipped child is never reached.
  virtual void OnSkipped(const SkippedElement& skipped) { static_cast<void>(skipped); }
  // Called for every attribute the walk passes over on an element it
  // reads, named feature elements and nameless ones alike.
  virtual void OnSkippedAttribute(const SkippedAttribute& skipped) { static_cast<void>(skipped); }
  // Called for every "Enable" and "Disable" entry in the first "Configs"
  // of a named feature element, after OnFeature for that element.
  virtual void OnConfigEntry(const ConfigEntryRecord& entry) { static_cast<void>(entry); }
  // Called for every property the walk adds to a feature's list, in
  // document order.
  virtual void OnProperty(const PropertyRecord& property) { static_cast<void>(property); }
};

}  // namespace ostra

#endif  // OSTRA_SRC_CONFIG_LOAD_OBSERVER_H_
