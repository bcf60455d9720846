// Why a path reads as it does, in the words of the library's own
// decisions: the layer from FeatureManagerImpl::ExplainFeature, the stored
// states, the rule results and the skipped elements from the loading walk's
// reports.

#include "explain/explanation.h"

#include <algorithm>
#include <unordered_map>

#include <boost/algorithm/string/predicate.hpp>

#include "cli/arguments.h"
#include "cli/suggestions.h"
#include "cli/text_output.h"
#include "config/document_names.h"
#include "lookup/feature_path.h"
#include "model/document.h"
#include "model/host_session.h"
#include "state/feature_decision.h"

namespace ostra_features {
namespace {

using boost::property_tree::ptree;
namespace names = ostra::names;

// The attributes of `element` exactly as written: name="value" ...
std::string WrittenAttributes(const ptree& element) {
  std::string text;
  for (const ptree::value_type& attribute : AttributesOf(element)) {
    if (!text.empty()) text += ' ';
    text += ShowName(attribute.first) + "=" + EscapedInQuotes(attribute.second.data());
  }
  return text;
}

// The value of the attribute of `element` named `name`, or, failing that,
// of one whose name is near it ('Name', 'nmae'); null when there is none.
const ptree::value_type* AttributeLike(const ptree& element, const char* name) {
  // An exact match wins even when a near one stands before it: nmae="A" name="B" gives the second.
  // Among near ones the first is kept. Callers must compare the returned name to learn which kind
  // they got.
  const ptree::value_type* near = nullptr;
  for (const ptree::value_type& attribute : AttributesOf(element)) {
    if (attribute.first == name) return &attribute;
    if (near == nullptr && !NearestName(attribute.first, {name}).empty()) near = &attribute;
  }
  return near;
}

// A feature element the author may be looking at that the loading walk
// skipped, and why.
struct SkippedFeature {
  // Points into the document's tree; its address also serves to look up the line and the element
  // name when the result is printed.
  const ptree* element;
  std::string reason;
};

// A "Feature", or a name near it that is no other element of the format.
bool LooksLikeFeature(const std::string& key) {
  if (key == names::kFeature) return true;
  // Names the format already uses are ruled out before the nearness test, so that one spelled much
  // like Feature is not taken for a misspelling of it.
  const std::vector<std::string>& known = ReadElementNames();
  if (std::find(known.begin(), known.end(), key) != known.end()) return false;
  return !NearestName(key, {names::kFeature}).empty();
}

// Writes the reasons for one decision. ExplainLayer names the deciding layer, then goes one of two
// ways: down through ExplainStoredState, ExplainRecord and ExplainRules when a stored state
// decided, or into NameSkippedElements when the document may hold the path in an element the walk
// passed over. It keeps references to its arguments, so they must outlive it.
class Explainer {
 public:
  Explainer(const Document& document, const HostContext& context, const LoadRecords& records,
            std::ostream& out)
      : document_(document), context_(context), records_(records), out_(out) {}

  void ExplainLayer(const std::string& path, const ostra::FeatureDecision& decision) {
    using ostra::DecisionLayer;
    switch (decision.layer) {
      case DecisionLayer::kNoConfiguration:
        Say(0,
            "decided by: no configuration: the host passed none (an empty stream or path), so "
            "every path reads on");
        break;
      case DecisionLayer::kAlwaysOn:
        Say(0, "decided by: the always-on list: " + Quoted(path) +
                   " is on the library's built-in always-on list");
        NoteUnconsultedState(path);
        break;
      case DecisionLayer::kSuppressed:
        Say(0, "decided by: the suppressible list: option bit 0 is set and " + Quoted(path) +
                   " is on the library's built-in suppressible list");
        NoteUnconsultedState(path);
        break;
      case DecisionLayer::kAncestorSuppressed:
        Say(0, "decided by: an ancestor that blocks: option bit 0 is set and " +
                   Quoted(decision.decidingPath) + " is on the built-in suppressible list");
        break;
      case DecisionLayer::kAncestorDisabled:
        Say(0, "decided by: an ancestor that blocks: " + Quoted(decision.decidingPath) +
                   " is stored off");
        // The ancestor's state is explained here, not the path's own, because the ancestor is what
        // decided.
        ExplainStoredState(decision.decidingPath);
        // A path with records was reached by the walk, so only one without any can owe its absence
        // to a skipped element.
        if (records_.RecordsOf(path).empty()) NameSkippedElements(path);
        break;
      case DecisionLayer::kOwnState:
        Say(0, "decided by: its own stored state");
        ExplainStoredState(path);
        break;
      case DecisionLayer::kNoState:
        Say(0, "decided by: no stored state: the document declares no feature " + Quoted(path) +
                   ", and a path that nothing holds reads off");
        // Both calls print nothing when they find nothing, which leaves the line above as the
        // whole answer.
        SuggestSpellings(path);
        NameSkippedElements(path);
        break;
    }
  }

 private:
  // Each line of the explanation, whatever the document wrote into it, is
  // inert.
  void Say(int indent, const std::string& text) {
    out_ << std::string(static_cast<std::size_t>(indent), ' ') << Inert(text) << '\n';
  }

  void NoteUnconsultedState(const std::string& path) {
    // RecordsOf returns a new vector; binding it to a const reference keeps it alive to the end of
    // the method.
    const auto& declared = records_.RecordsOf(path);
    if (declared.empty()) return;
    Say(2, "the document's own state for it (" + std::string(OnOff(declared.front()->state)) +
               ") is not consulted");
  }

  void SuggestSpellings(const std::string& path) {
    for (const std::string& declared : NearestDeclaredPaths(path, records_.DeclaredPaths())) {
      // A path differing only in case, such as quicksearch for QuickSearch, gets the rule as its
      // explanation instead of a question, since the spelling itself is right.
      if (boost::algorithm::iequals(declared, path)) {
        Say(2, "the document declares " + Quoted(declared) +
                   "; feature paths compare with letter case");
      } else {
        Say(2, "did you mean " + Quoted(declared) + "? the document declares it");
      }
    }
  }

  // The elements that would declare `path` if the library read them: those
  // the walk reported passing over, and the feature elements inside them.
  void NameSkippedElements(const std::string& path) {
    // Candidates are gathered from two sources, the unnamed features and the skipped children of
    // each visited element, and printed only after sorting.
    std::vector<SkippedFeature> skipped;
    for (const ElementEvents& events : records_.elements()) {
      const UnnamedFeature* unnamed = records_.FindUnnamed(events.element);
      if (unnamed != nullptr) {
        ConsiderSkipped(*events.element, names::kFeature, unnamed->pathPrefix,
                        UnnamedReason(*events.element), path, skipped);
      }
      // The separator is already included, so a child's name can be appended directly; at the top
      // level the prefix is empty.
      const std::string prefix =
          events.path.empty() ? "" : events.path + std::string(ostra::kPathSeparator);
      for (const ostra::SkippedElement& child : events.children) {
        const std::string& key = *child.name;
        // A feature-like child can itself declare the path, so it is tested before its contents
        // are searched. The branch below handles containers, which add no name to the path and are
        // only searched.
        if (child.reason == ostra::SkipReason::kUnreadElement && LooksLikeFeature(key)) {
          ConsiderSkipped(*child.element, key, prefix,
                          UnreadReason(key, ElementNameOf(events.role), *child.element), path,
                          skipped);
        } else if (child.reason == ostra::SkipReason::kUnreadElement ||
                   child.reason == ostra::SkipReason::kSecondContainer) {
          // An empty reason tells FindInside to work out one for each element it finds. At
          // document level the top-level element is the cause for everything inside it, so one
          // reason is passed down for all.
          FindInside(*child.element, key, prefix,
                     events.role == ostra::ElementRole::kDocument
                         ? TopLevelReason(key, *child.element)
                         : std::string(),
                     path, skipped);
        }
      }
    }
    // Gathering order follows the two sources and the recursion, not the document, so the result
    // is put in line order. Elements on the same line keep the order in which they were found.
    std::stable_sort(skipped.begin(), skipped.end(),
                     [&](const SkippedFeature& a, const SkippedFeature& b) {
                       return document_.LineOf(a.element) < document_.LineOf(b.element);
                     });
    for (const SkippedFeature& feature : skipped) {
      Say(2, "the element <" + ShowName(ElementName(feature.element)) + " " +
                 WrittenAttributes(*feature.element) + ">" + document_.AtLine(feature.element) +
                 " is skipped: " + feature.reason);
    }
  }

  // Why nothing inside the top-level element `key` is read: it is the root
  // and not Features, so the document declares nothing (as check says), or
  // it stands beside the Features element that is read.
  std::string TopLevelReason(const std::string& key, const ptree& element) const {
    const std::string where =
        "it is inside the top-level element <" + ShowName(key) + ">" + document_.AtLine(&element);
    // When as many top-level elements were skipped as the tree has, none was read. With 1 skipped
    // of 1 the root is the wrong element; with 1 skipped of 2 the other one was read, and the
    // message below applies.
    if (records_.SkippedTopLevel() >= document_.tree().size()) {
      return where + ": the root element is " + Quoted(key) +
             ", not 'Features', and only a top-level Features element is read, so the document "
             "declares no features";
    }
    return where + ", which is ignored: only the first top-level Features element is read";
  }

  static std::string UnnamedReason(const ptree& element) {
    // A near attribute is named in the answer. An exact but empty name gets the same answer as no
    // name at all.
    const ptree::value_type* name = AttributeLike(element, names::kName);
    if (name != nullptr && name->first != names::kName) {
      return "attribute names compare with letter case, and " + Quoted(name->first) +
             " is not 'name'";
    }
    return "it has no name";
  }

  // Why a feature-like element `key` that stands in `container` is not
  // read.
  static std::string UnreadReason(const std::string& key, const std::string& container,
                                  const ptree& element) {
    // The tests run from the outermost cause inward: a misspelled element is unread wherever it
    // stands, a misplaced one whatever its name, and an unnamed one even in the right place. Only
    // a well-formed Feature directly inside Features gets to the last line, which leaves the extra
    // Features list as the cause.
    if (key != names::kFeature) {
      return "element names compare with letter case, and " + Quoted(key) + " is not 'Feature'";
    }
    if (container != names::kFeatures) {
      return PlacementOf(names::kFeature) + ", not directly inside " + Quoted(container);
    }
    const ptree::value_type* name = AttributeLike(element, names::kName);
    if (name == nullptr || name->first != names::kName || name->second.data().empty()) {
      return UnnamedReason(element);
    }
    return "only the first Features element of a Feature is read";
  }

  std::string ElementName(const ptree* element) const {
    return elementNames_.count(element) != 0 ? elementNames_.at(element) : names::kFeature;
  }

  // A feature-like element the walk did not read, found with the path
  // prefix it would have had: taken when it would declare `path`, and
  // searched for the feature elements it holds.
  void ConsiderSkipped(const ptree& element, const std::string& key, const std::string& prefix,
                       const std::string& reason, const std::string& path,
                       std::vector<SkippedFeature>& skipped) {
    // With path QuickSearch/History, a skipped <feature name="QuickSearch"> would be QuickSearch,
    // which is no match, but its contents are searched with the prefix QuickSearch/, where a
    // nested History does match. A name under a near attribute such as Name counts too, since it
    // shows what was intended.
    const ptree::value_type* name = AttributeLike(element, names::kName);
    const std::string ownName = name != nullptr ? name->second.data() : "";
    const std::string wouldBe = prefix + ownName;
    if (!ownName.empty() && wouldBe == path) {
      // The name must be stored with the candidate, because ElementName falls back to Feature for
      // an element it does not know.
      elementNames_[&element] = key;
      skipped.push_back({&element, reason});
    }
    // An element without a usable name passes its own prefix on unchanged. The reason given to
    // nested elements wraps this one in parentheses, so with deeper nesting the message shows the
    // whole chain of causes.
    FindInside(element, key,
               ownName.empty() ? prefix : wouldBe + std::string(ostra::kPathSeparator),
               "it is inside the skipped element <" + ShowName(key) + ">" +
                   document_.AtLine(&element) + " (" + reason + ")",
               path, skipped);
  }

  // The feature-like elements anywhere inside `node`, an element named
  // `nodeName` that the walk never read: skipped for `reason`, or, when it
  // is empty, for where each of them stands.
  void FindInside(const ptree& node, const std::string& nodeName, const std::string& prefix,
                  const std::string& reason, const std::string& path,
                  std::vector<SkippedFeature>& skipped) {
    for (const ptree::value_type& child : node) {
      const std::string& key = child.first;
      // The property tree keeps attributes and text as child nodes beside the real elements, so
      // they have to be stepped over.
      if (key == names::kAttributes || key == names::kText) continue;
      if (LooksLikeFeature(key)) {
        ConsiderSkipped(child.second, key, prefix,
                        reason.empty() ? UnreadReason(key, nodeName, child.second) : reason, path,
                        skipped);
      } else {
        // Only feature names form a path, so any other element hands on the same prefix. It
        // becomes the container that UnreadReason judges placement by.
        FindInside(child.second, key, prefix, reason, path, skipped);
      }
    }
  }

  void ExplainStoredState(const std::string& path) {
    const auto& declared = records_.RecordsOf(path);
    if (declared.empty()) return;
    // Refers to the record inside records_, not to a copy, as the address is what Parent needs to
    // find the enclosing feature.
    const ostra::FeatureLoadRecord& first = *declared.front();
    Say(2, Quoted(path) + " is stored " + OnOff(first.state) + " by the Feature element" +
               document_.AtLine(first.element) + ":");
    ExplainRecord(first, 4);
    // Starts at 1 because the first declaration supplied the stored state; the later ones are
    // listed with the state they would have given.
    for (std::size_t i = 1; i < declared.size(); ++i) {
      Say(2, "it is declared again" + document_.AtLine(declared[i]->element) +
                 "; the state decided there (" + OnOff(declared[i]->state) + ") is ignored");
    }
  }

  // Explains a record's own rules first and then, if its parent was off, the parent's, indented
  // two further. The recursion climbs until a record whose parent was on or one with no enclosing
  // feature. For a child with enabled="1" and no matching Disable entry, its own rules give on,
  // yet an enclosing feature that is off makes it off.
  void ExplainRecord(const ostra::FeatureLoadRecord& record, int indent) {
    const char* kind = record.consultedKind;
    if (record.enabledMark) {
      Say(indent, "enabled=\"1\": on unless a Disable entry matches");
    } else if (record.enabledValue == nullptr) {
      // With no exact attribute present, AttributeLike can return only a misspelled one, such as
      // Enabled="1", or null.
      const ptree::value_type* near = AttributeLike(*record.element, names::kEnabled);
      Say(indent, near == nullptr
                      ? "no enabled attribute: off unless an Enable entry matches"
                      : "no enabled attribute (" + ShowName(near->first) + "=" +
                            EscapedInQuotes(near->second.data()) +
                            " is not 'enabled': attribute names compare with letter case): "
                            "off unless an Enable entry matches");
    } else {
      // Reached by a value such as enabled="true": the attribute is there, but it does not count
      // as the mark.
      Say(indent, "enabled=" + EscapedInQuotes(*record.enabledValue) +
                      " is not \"1\": off unless an Enable entry matches");
    }
    ExplainRules(record, kind, indent);
    Say(indent, std::string("its own rules give ") + OnOff(record.ownState));
    // A parent that was on leaves the feature's own result standing, so nothing more needs saying.
    if (!record.parentState) {
      const ostra::FeatureLoadRecord* parent = records_.Parent(record);
      if (parent == nullptr) return;
      Say(indent, "but its enclosing feature " + Quoted(parent->path) +
                      document_.AtLine(parent->element) + " was decided off, which makes it off:");
      ExplainRecord(*parent, indent + 2);
    }
  }

  void ExplainRules(const ostra::FeatureLoadRecord& record, const char* kind, int indent) {
    std::vector<const ostra::ConfigEntryRecord*> consulted;
    for (const ostra::ConfigEntryRecord* entry : records_.EntriesOf(record.element)) {
      // Entries are compared by address, so two with the same attributes stay distinct. The match
      // ends the search, and the entries that failed before it are dropped without being printed.
      if (entry->entry == record.matchedEntry) {
        Say(indent, std::string(kind) + " entry" + document_.AtLine(entry->entry) +
                        " matches: " + DescribeConditions(*entry, true));
        return;
      }
      // An entry the walk did not consult had no part in the result and must not be listed as
      // failing to match.
      if (entry->consulted) consulted.push_back(entry);
    }
    if (consulted.empty()) {
      Say(indent, std::string("it has no ") + kind + " entries");
      return;
    }
    Say(indent, std::string("no ") + kind + " entry matches:");
    for (const ostra::ConfigEntryRecord* entry : consulted) {
      Say(indent + 2, std::string(kind) + " entry" + document_.AtLine(entry->entry) + ": " +
                          DescribeConditions(*entry, false));
    }
  }

  // The conditions that decided: for a matching entry every condition, for
  // one that does not match those that failed.
  std::string DescribeConditions(const ostra::ConfigEntryRecord& entry, bool matched) const {
    std::string text;
    for (const ostra::ConditionOutcome& outcome : entry.conditions) {
      // For platform="win64" language="de_DE" against a win64 host with language en_US, a failed
      // entry shows only the language condition. Superseded conditions are left out either way.
      if (outcome.superseded || outcome.matches != matched) continue;
      if (!text.empty()) text += "; ";
      text += outcome.attribute + "=" + EscapedInQuotes(outcome.value) + " " +
              (outcome.matches ? "matches " : "does not match ") + ContextValue(outcome);
    }
    return text.empty() ? "it has no condition attributes, so it matches every host" : text;
  }

  std::string ContextValue(const ostra::ConditionOutcome& outcome) const {
    // The outcome says which of the context's strings the condition was tested against. An empty
    // one is put into words, because a pair of quotes with nothing between is easy to miss.
    const std::string& value = ContextString(context_, outcome.list);
    return value.empty() ? "the empty " + outcome.attribute
                         : outcome.attribute + " " + Quoted(value);
  }

  const Document& document_;
  // A ptree node does not know its own key, which lives in its parent's list, so the names of
  // skipped elements are kept here by address for printing.
  std::unordered_map<const ptree*, std::string> elementNames_;
  const HostContext& context_;
  const LoadRecords& records_;
  std::ostream& out_;
};

}  // namespace

// Takes the decision and the properties from the manager and passes them to the overload below,
// which needs no manager. The records must come from the same document and context as the manager,
// or the reasons would not fit the decision.
void WriteExplanation(const Document& document, const HostContext& context,
                      const LoadRecords& records, const ostra::FeatureManagerImpl& manager,
                      const std::string& path, std::ostream& out) {
  // What GetFeatureProperties gives a host, without copying a long value.
  static const ostra::FeaturePropertyList kNone;
  // A null result is replaced by the empty list, which leaves out the properties line.
  const ostra::FeaturePropertyList* properties = manager.PropertiesIfEnabled(path);
  WriteExplanation(document, context, records, manager.ExplainFeature(path),
                   properties != nullptr ? *properties : kNone, path, out);
}

void WriteExplanation(const Document& document, const HostContext& context,
                      const LoadRecords& records, const ostra::FeatureDecision& decision,
                      const ostra::FeaturePropertyList& properties, const std::string& path,
                      std::ostream& out) {
  // The explainer lives for this one statement, so the element names it gathers do not carry over
  // to the next path.
  Explainer(document, context, records, out).ExplainLayer(path, decision);
  if (!properties.empty()) out << "properties: " << FormatProperties(properties) << '\n';
}

}  // namespace ostra_features
