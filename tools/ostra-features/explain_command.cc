// explain: why a path reads as it does, in the words of the library's own
// decisions: the layer from FeatureManagerImpl::ExplainFeature, the stored
// states from the loading walk's records, the rule results from the
// matcher's ExplainConfigEntry.

#include <boost/algorithm/string/predicate.hpp>

#include "arguments.h"
#include "commands.h"
#include "config/document_names.h"
#include "document.h"
#include "host_session.h"
#include "text_output.h"

namespace ostra_features {
namespace {

using boost::property_tree::ptree;
namespace names = ostra::names;

std::string Quoted(const std::string& text) { return "'" + text + "'"; }

// Prints the reasons behind one decision. It holds references alone, so the document, context,
// records, manager and stream must outlive it. The stored states come from records_, while
// matcher_ is asked only to test config entries again, condition by condition.
class Explainer {
 public:
  Explainer(const Document& document, const HostContext& context, const LoadRecords& records,
            const ostra::FeatureManagerImpl& matcher, std::ostream& out)
      : document_(document), context_(context), records_(records), matcher_(matcher), out_(out) {}

  // Turns the deciding layer into a headline at indent 0 with the details indented below it. A
  // stored state is traced for the two layers that rest on one, kAncestorDisabled and kOwnState.
  // The switch has no default, so a layer without a case here would print nothing.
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
        // The reason lies with the ancestor, so its records are explained and not those of the
        // path that was asked about.
        ExplainStoredState(decision.decidingPath);
        break;
      case DecisionLayer::kOwnState:
        Say(0, "decided by: its own stored state");
        ExplainStoredState(path);
        break;
      case DecisionLayer::kNoState:
        Say(0, "decided by: no stored state: the document declares no feature " + Quoted(path) +
                   ", and a path that nothing holds reads off");
        SuggestSpellings(path);
        break;
    }
  }

 private:
  void Say(int indent, const std::string& text) {
    out_ << std::string(static_cast<std::size_t>(indent), ' ') << text << '\n';
  }

  // A line number of 0 counts as unknown and gives an empty string. The leading space is part of
  // the result, so callers append it directly and the sentence still reads well without it.
  std::string AtLine(const ptree* element) const {
    const unsigned line = document_.LineOf(element);
    return line == 0 ? std::string() : " at line " + std::to_string(line);
  }

  // Tells the reader that a built-in list overrode what the document says. It prints nothing when
  // the document does not declare the path, since then no state was passed over.
  void NoteUnconsultedState(const std::string& path) {
    const auto& declared = records_.RecordsOf(path);
    if (declared.empty()) return;
    Say(2, "the document's own state for it (" + std::string(OnOff(declared.front()->state)) +
               ") is not consulted");
  }

  // Looks for declared paths that differ from the asked one in letter case alone. It runs only for
  // kNoState, where an exact match is already ruled out, so each hit is a different spelling.
  void SuggestSpellings(const std::string& path) {
    for (const std::string& declared : records_.DeclaredPaths()) {
      if (boost::algorithm::iequals(declared, path)) {
        Say(2, "the document declares " + Quoted(declared) +
                   "; feature paths compare with letter case");
      }
    }
  }

  // Explains the first record of a path in full, because the first declaration decides. Each later
  // one gets a single line saying that its state is ignored.
  void ExplainStoredState(const std::string& path) {
    const auto& declared = records_.RecordsOf(path);
    // front() below needs at least one record.
    if (declared.empty()) return;
    const ostra::FeatureLoadRecord& first = *declared.front();
    Say(2, Quoted(path) + " is stored " + OnOff(first.state) + " by the Feature element" +
               AtLine(first.element) + ":");
    ExplainRecord(first, 4);
    for (std::size_t i = 1; i < declared.size(); ++i) {
      Say(2, "it is declared again" + AtLine(declared[i]->element) + "; the state decided there (" +
                 OnOff(declared[i]->state) + ") is ignored");
    }
  }

  // Explains one record, then climbs through its enclosing features for as long as each was itself
  // overruled by a parent. Each level is indented by 2 more: the feature at 4, its parent at 6,
  // the next at 8.
  void ExplainRecord(const ostra::FeatureLoadRecord& record, int indent) {
    // The mark turns the default around: a feature marked enabled can only be switched off by a
    // Disable entry, any other only switched on by an Enable entry. So one kind of entry matters
    // per record.
    const char* kind = record.enabledMark ? names::kDisable : names::kEnable;
    if (record.enabledMark) {
      // The three cases must stay in this order, since the last one dereferences enabledValue and
      // relies on the null case being handled before it.
      Say(indent, "enabled=\"1\": on unless a Disable entry matches");
    } else if (record.enabledValue == nullptr) {
      Say(indent, "no enabled attribute: off unless an Enable entry matches");
    } else {
      Say(indent, "enabled=\"" + *record.enabledValue +
                      "\" is not \"1\": off unless an Enable entry matches");
    }
    ExplainRules(record, kind, indent);
    Say(indent, std::string("its own rules give ") + OnOff(record.ownState));
    // The record's own rules are not the last word: a parent that was decided off makes the
    // feature off too. The climb ends at a record whose parentState is true or that has no parent
    // record.
    if (!record.parentState) {
      const ostra::FeatureLoadRecord* parent = records_.Parent(record);
      if (parent == nullptr) return;
      Say(indent, "but its enclosing feature " + Quoted(parent->path) + AtLine(parent->element) +
                      " was decided off, which makes it off:");
      ExplainRecord(*parent, indent + 2);
    }
  }

  void ExplainRules(const ostra::FeatureLoadRecord& record, const char* kind, int indent) {
    // One matching entry settles the outcome, so the entries that did not match are listed only
    // when there is none.
    if (record.matchedEntry != nullptr) {
      Say(indent, std::string(kind) + " entry" + AtLine(record.matchedEntry) +
                      " matches: " + DescribeConditions(*record.matchedEntry, true));
      return;
    }
    std::vector<const ptree*> entries;
    // Collects the entries of the deciding kind in document order. The pointers lead into the
    // document's tree, which AtLine needs to find their lines.
    for (const ptree::value_type& child : ostra::FirstChild(*record.element, names::kConfigs)) {
      if (child.first == kind) entries.push_back(&child.second);
    }
    // Having no entries and having entries that all fail are told apart, because a maintainer of
    // the document would act on them differently.
    if (entries.empty()) {
      Say(indent, std::string("it has no ") + kind + " entries");
      return;
    }
    Say(indent, std::string("no ") + kind + " entry matches:");
    for (const ptree* entry : entries) {
      Say(indent + 2,
          std::string(kind) + " entry" + AtLine(entry) + ": " + DescribeConditions(*entry, false));
    }
  }

  // The conditions that decided: for a matching entry every condition, for
  // one that does not match those that failed.
  std::string DescribeConditions(const ptree& entry, bool matched) const {
    std::string text;
    for (const ostra::ConditionOutcome& outcome : matcher_.ExplainConfigEntry(entry)) {
      // Superseded outcomes are left out whichever way they went. The matched flag then picks the
      // side to show, so a failing entry lists its failed conditions and not those that held.
      if (outcome.superseded || outcome.matches != matched) continue;
      if (!text.empty()) text += "; ";
      text += outcome.attribute + "=\"" + outcome.value + "\" " +
              (outcome.matches ? "matches " : "does not match ") + ContextValue(outcome.attribute);
    }
    // A matching entry leaves the text empty when it has no conditions to list.
    return text.empty() ? "it has no condition attributes, so it matches every host" : text;
  }

  // Names the host's side of a comparison. Any attribute other than platform and language is
  // answered with the licensing value, so a new kind of condition needs its own branch here.
  std::string ContextValue(const std::string& attribute) const {
    const std::string& value = attribute == names::kPlatform   ? context_.platform
                               : attribute == names::kLanguage ? context_.language
                                                               : context_.licensing;
    return value.empty() ? "the empty " + attribute : attribute + " " + Quoted(value);
  }

  const Document& document_;
  const HostContext& context_;
  const LoadRecords& records_;
  const ostra::FeatureManagerImpl& matcher_;
  std::ostream& out_;
};

}  // namespace

// Prints the answer, the context, the reasons and then the properties. It returns 0 whether the
// path reads on or off, so the exit status does not carry the answer.
int RunExplain(const Arguments& args, std::ostream& out) {
  KnownOptions known;
  known.withValue = ContextOptionNames();
  const ParsedArguments parsed = ParseArguments(args, known);
  // Help is answered before the positionals are counted, so it works without CONFIG and PATH.
  if (parsed.help) return out << ExplainHelp(), 0;
  if (parsed.positionals.size() != 2) throw UsageError("explain needs CONFIG and one PATH");
  const HostContext context = ContextFrom(parsed);
  const std::string& path = parsed.positionals[1];
  const auto document = Document::Load(parsed.positionals[0]);

  // One manager gives the decision and, through the records, the reasons;
  // the records point into the document's tree.
  LoadRecords records;
  const auto manager = document->BuildManager(context, &records);
  const ostra::FeatureDecision decision = manager->ExplainFeature(path);

  // The script of the HTML pages builds this line and the next one itself in the same form, so a
  // change of wording here has to be made there too.
  out << ShowName(path) << ": " << OnOff(decision.enabled) << '\n';
  out << "context: " << DescribeContext(context) << '\n';
  Explainer(*document, context, records, *manager, out).ExplainLayer(path, decision);
  ostra::FeaturePropertyList properties;
  manager->GetFeatureProperties(path, properties);
  if (!properties.empty()) out << "properties: " << FormatProperties(properties) << '\n';
  return 0;
}

}  // namespace ostra_features
