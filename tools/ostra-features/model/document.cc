/*
 * Parses a configuration into a property tree, collects what a manager's walk of that tree
 * reports, and answers the collected records again for other hosts without another walk. Load and
 * FromText both end in Parse; BuildManager then hands the tree and an observer to a manager. The
 * On... callbacks of LoadRecords fill tables keyed by element address, so look-ups work only with
 * elements of the very tree that was walked. AnswerAs overwrites the match and state fields of
 * those records in place. The functions near the end derive wording about where elements belong
 * from the shapes the walk itself uses.
 */
#include "model/document.h"

#include <algorithm>
#include <sstream>
#include <string_view>
#include <unordered_set>

#include "cli/input.h"
#include "config/configuration_reader.h"
#include "config/document_names.h"
#include "config/document_position.h"
#include "config/list_answers.h"
#include "config/text_buffer.h"
#include "state/feature_manager_impl.h"

namespace ostra_features {
namespace {

using boost::property_tree::ptree;

// The conversion gives the largest std::size_t, which no index into records_ reaches.
constexpr std::size_t kNoParent = static_cast<std::size_t>(-1);

}  // namespace

// Indexes the record three ways: by element, by path, and through parents_, which runs parallel to
// records_ and holds the index of the enclosing feature.
void LoadRecords::OnFeature(const ostra::FeatureLoadRecord& record) {
  // The walk reports a feature before the ones nested in it, so the
  // enclosing feature, when there is one, already has its record.
  const auto enclosing = byElement_.find(record.enclosing);
  const std::size_t index = records_.size();
  records_.push_back(record);
  parents_.push_back(enclosing == byElement_.end() ? kNoParent : enclosing->second);
  byElement_.emplace(record.element, index);
  // The address of the stored record is kept, as OnConfigEntry does with entries_, so both
  // containers must leave their elements in place as they grow. A path that repeats collects all
  // its records here in walk order.
  byPath_[records_.back().path].push_back(&records_.back());
  // Set before EventsFor, which copies it into the element it adds; the elements met after this
  // feature take its path the same way.
  currentPath_ = record.path;
  EventsFor(record.element, ostra::ElementRole::kFeature);
}

void LoadRecords::OnUnnamedFeature(const ptree& element, const std::string& pathPrefix) {
  // No entry goes into byElement_, so Find returns null for this element and FindUnnamed is the
  // one that knows it.
  unnamed_.emplace(&element, UnnamedFeature{&element, pathPrefix});
  EventsFor(&element, ostra::ElementRole::kFeature);
}

// Finds the element's events or starts them. `role` and the current path count only on the first
// call for an element; later calls return what is there.
ElementEvents& LoadRecords::EventsFor(const ptree* element, ostra::ElementRole role) {
  const auto known = eventsByElement_.find(element);
  if (known != eventsByElement_.end()) return elements_[known->second];
  // The size is read before the push, so it is the index the new item is about to get.
  eventsByElement_.emplace(element, elements_.size());
  elements_.push_back({element, role, currentPath_, {}, {}, false});
  return elements_.back();
}

void LoadRecords::OnSkipped(const ostra::SkippedElement& skipped) {
  // This mark belongs to the property element itself, whereas other skipped elements are listed
  // under their container. Returning here also keeps it out of the top-level count.
  if (skipped.reason == ostra::SkipReason::kUnnamedProperty) {
    EventsFor(skipped.element, ostra::ElementRole::kProperty).unnamedProperty = true;
    return;
  }
  if (skipped.containerRole == ostra::ElementRole::kDocument) ++skippedTopLevel_;
  EventsFor(skipped.container, skipped.containerRole).children.push_back(skipped);
}

void LoadRecords::OnSkippedAttribute(const ostra::SkippedAttribute& skipped) {
  EventsFor(skipped.element, skipped.role).attributes.push_back(skipped);
}

void LoadRecords::OnConfigEntry(const ostra::ConfigEntryRecord& entry) {
  entries_.push_back(entry);
  entriesByFeature_[entry.feature].push_back(&entries_.back());
}

void LoadRecords::OnProperty(const ostra::PropertyRecord& property) {
  // The path arrives as a pointer and is read without a test, so a report must carry one.
  properties_.push_back({property.element, *property.featurePath, property.name});
}

const ElementEvents* LoadRecords::EventsOf(const ptree* element) const {
  const auto found = eventsByElement_.find(element);
  return found == eventsByElement_.end() ? nullptr : &elements_[found->second];
}

const std::vector<const ostra::ConfigEntryRecord*>& LoadRecords::EntriesOf(
    const ptree* feature) const {
  // Shared by all features without entries, so that a reference can be returned in either case;
  // RecordsOf does the same for unknown paths.
  static const std::vector<const ostra::ConfigEntryRecord*> kNone;
  const auto found = entriesByFeature_.find(feature);
  return found == entriesByFeature_.end() ? kNone : found->second;
}

std::vector<std::string> LoadRecords::DeclaredPaths() const {
  std::vector<std::string> paths;
  for (const ostra::FeatureLoadRecord& record : records_) {
    if (record.stored) paths.push_back(record.path);
  }
  return paths;
}

const ostra::FeatureLoadRecord* LoadRecords::Find(const ptree* element) const {
  const auto found = byElement_.find(element);
  return found == byElement_.end() ? nullptr : &records_[found->second];
}

const UnnamedFeature* LoadRecords::FindUnnamed(const ptree* element) const {
  const auto found = unnamed_.find(element);
  return found == unnamed_.end() ? nullptr : &found->second;
}

const std::vector<const ostra::FeatureLoadRecord*>& LoadRecords::RecordsOf(
    const std::string& path) const {
  static const std::vector<const ostra::FeatureLoadRecord*> kNone;
  const auto found = byPath_.find(path);
  return found == byPath_.end() ? kNone : found->second;
}

const ostra::FeatureLoadRecord* LoadRecords::Parent(const ostra::FeatureLoadRecord& record) const {
  // Looks the record up by its element and not by its address, so a copy of a record finds its
  // parent as well. Null means a feature with no enclosing record, or an element that was never
  // recorded.
  const auto found = byElement_.find(record.element);
  if (found == byElement_.end() || parents_[found->second] == kNoParent) return nullptr;
  return &records_[parents_[found->second]];
}

// Groups entries whose conditions read the same, so that AnswerAs needs to test only one of each
// group. It rebuilds everything from the start and leaves entryKinds_ parallel to entries_ and
// recordEntries_ parallel to records_.
void LoadRecords::NumberEntryKinds() {
  std::unordered_map<std::string, std::size_t> kinds;
  std::unordered_map<const ostra::ConfigEntryRecord*, std::size_t> indexes;
  entryKinds_.clear();
  kindEntries_.clear();
  for (const ostra::ConfigEntryRecord& entry : entries_) {
    std::string key;
    for (const ostra::ConditionOutcome& condition : entry.conditions) {
      // The separators keep neighbouring texts apart: without them "ab" with "c" and "a" with "bc"
      // would make one key. An entry without conditions has the empty key and shares its kind with
      // the others like it.
      key += condition.attribute + '\0' + condition.value + '\1';
    }
    // The number is used only if the key is new, so kinds count up from 0 without gaps. Entries
    // with keys A, B, A get kinds 0, 1, 0, and kindEntries_ holds the first two of them.
    const auto found = kinds.emplace(std::move(key), kindEntries_.size());
    if (found.second) kindEntries_.push_back(&entry);
    // entryKinds_ has one item for each entry already handled, so its size is the index of this
    // entry in entries_.
    indexes.emplace(&entry, entryKinds_.size());
    entryKinds_.push_back(found.first->second);
  }
  recordEntries_.clear();
  for (const ostra::FeatureLoadRecord& record : records_) {
    recordEntries_.emplace_back();
    for (const ostra::ConfigEntryRecord* entry : EntriesOf(record.element)) {
      recordEntries_.back().push_back(indexes.at(entry));
    }
  }
}

std::vector<std::size_t> LoadRecords::RecordsAlong(const std::vector<std::string>& paths) const {
  // The views point into the strings of `paths`, which outlive this set.
  std::unordered_set<std::string_view> along;
  for (const std::string& path : paths) {
    along.insert(path);
    // Adds each enclosing path: "a/b/c" brings in "a" and "a/b" besides itself.
    for (std::size_t cut = path.find('/'); cut != std::string::npos;
         cut = path.find('/', cut + 1)) {
      along.insert(std::string_view(path).substr(0, cut));
    }
  }
  std::vector<std::size_t> indexes;
  // Going through records_ from the front yields ascending indexes, the order AnswerAs depends on.
  // A path that repeats contributes every one of its records.
  for (std::size_t i = 0; i < records_.size(); ++i) {
    if (along.count(records_[i].path) != 0) indexes.push_back(i);
  }
  return indexes;
}

// Recomputes the chosen records as if the document had been loaded for the host of `matcher`.
// Records outside `records` keep the states of an earlier call, so use RecordsAlong to get a list
// that includes the enclosing features.
void LoadRecords::AnswerAs(const ostra::FeatureManagerImpl& matcher,
                           const std::vector<std::size_t>& records) {
  // The callbacks only append, so differing sizes show that something was recorded since the last
  // numbering.
  if (entryKinds_.size() != entries_.size() || recordEntries_.size() != records_.size()) {
    NumberEntryKinds();
  }
  // Entries whose conditions are the same get the same results, tested
  // when first needed.
  ostra::ListAnswers answers;
  std::vector<std::vector<ostra::ConditionOutcome>> outcomes(kindEntries_.size());
  // -1 means not tested yet, 0 no match, 1 a match. The type is signed char because plain char may
  // be unsigned, and then the test for a negative value would never hold.
  std::vector<signed char> matches(kindEntries_.size(), -1);
  // The walk met each enclosing feature before the features it holds, and
  // an enclosing feature's path encloses theirs, so it is among `records`
  // and answered first.
  for (const std::size_t i : records) {
    ostra::FeatureLoadRecord& record = records_[i];
    // Clears the answer for the previous host; otherwise the first-match test below would keep it.
    record.matchedEntry = nullptr;
    for (const std::size_t e : recordEntries_[i]) {
      ostra::ConfigEntryRecord& entry = entries_[e];
      const std::size_t kind = entryKinds_[e];
      if (matches[kind] < 0) {
        // The group's first entry is tested in place of all of them, and its outcomes are kept for
        // the others.
        matches[kind] =
            matcher.EvaluateConfigEntry(*kindEntries_[kind]->entry, &outcomes[kind], &answers) ? 1
                                                                                               : 0;
      }
      entry.matches = matches[kind] != 0;
      for (std::size_t c = 0; c < entry.conditions.size(); ++c) {
        // Position c means the same condition in both lists, since entries of one kind have equal
        // attributes and values in equal order.
        entry.conditions[c].matches = outcomes[kind][c].matches;
      }
      // The first consulted entry that matches decides. The loop still goes on, because the later
      // entries need their own match fields brought up to date.
      if (record.matchedEntry == nullptr && entry.consulted && entry.matches) {
        record.matchedEntry = entry.entry;
      }
    }
    record.ownState =
        ostra::FeatureManagerImpl::OwnStateOf(record.enabledMark, record.matchedEntry != nullptr);
    // A feature without an enclosing one counts its parent as on. Otherwise the parent's index is
    // lower than i and its state was set earlier in this loop.
    record.parentState = parents_[i] == kNoParent || records_[parents_[i]].state;
    record.state = ostra::FeatureManagerImpl::WalkedStateOf(record.ownState, record.parentState);
  }
}

std::unique_ptr<Document> Document::Load(const std::string& config) {
  if (config.empty()) {
    throw UsageError("CONFIG is empty: name a file, or '-' for standard input");
  }
  const bool fromStdin = config == kStdinArgument;
  std::string text = ReadWholeInput(config);
  // Standard input goes to the stream form, which may find no configuration
  // in it; the path form never does for a file, not even an empty one.
  bool noConfiguration = false;
  // The probe reads through a buffer and stream of its own, so Parse starts again at the
  // beginning. The block ends their life before the text is moved away below.
  if (fromStdin) {
    ostra::TextBuffer buffer(text);
    std::istream stream(&buffer);
    noConfiguration = ostra::FeatureManagerImpl::HoldsNoConfiguration(stream);
  }
  return Parse(std::move(text), fromStdin ? kStdinName : config, noConfiguration);
}

std::unique_ptr<Document> Document::FromText(std::string text, const std::string& source) {
  // Text passed in directly is always parsed as a document, even when it is empty.
  return Parse(std::move(text), source, false);
}

std::unique_ptr<Document> Document::Parse(std::string text, const std::string& source,
                                          bool noConfiguration) {
  std::unique_ptr<Document> document(new Document());
  document->source_ = source;
  // The document takes the text before parsing, because lines() needs it later and the buffer
  // below reads from this copy.
  document->text_ = std::move(text);
  document->noConfiguration_ = noConfiguration;
  try {
    ostra::TextBuffer buffer(document->text_);
    std::istream stream(&buffer);
    // On failure the text moves out of the half-built document into the exception, which lets the
    // catcher quote the line in question. This rejection carries a column; the general parser
    // error after it gives only a line.
    ostra::ReadConfigurationTree(stream, document->tree_);
  } catch (const ostra::DocumentRejection& error) {
    throw DocumentRejected{document->source_, error.message(), error.line(),
                           std::move(document->text_),
                           static_cast<unsigned long>(error.position().column)};
  } catch (const boost::property_tree::xml_parser_error& error) {
    throw DocumentRejected{document->source_, error.message(), error.line(),
                           std::move(document->text_)};
  }
  return document;
}

const LineMap& Document::lines() const {
  // Built on first use and kept, so callers that never ask for lines do not pay for it. This const
  // method writes to the document, so two threads must not make the first call together.
  if (lines_ == nullptr) lines_ = std::make_unique<LineMap>(text_, tree_);
  return *lines_;
}

std::unique_ptr<ostra::FeatureManagerImpl> Document::BuildManager(
    const HostContext& context, ostra::LoadObserver* observer) const {
  // A manager over an empty stream takes the place of one over the tree. The observer is not
  // passed on here, so its records stay empty.
  if (noConfiguration_) {
    std::istringstream nothing;
    return std::make_unique<ostra::FeatureManagerImpl>(nothing, context.platform, context.language,
                                                       context.licensing, context.options);
  }
  // The manager walks the document's own tree, so elements an observer records are addresses in
  // tree_ and lose their meaning when the document is destroyed.
  return std::make_unique<ostra::FeatureManagerImpl>(tree_, context.platform, context.language,
                                                     context.licensing, context.options, observer);
}

std::string ElementNameOf(ostra::ElementRole role) {
  using ostra::ElementRole;
  // The first child with this role decides, so a role that is read under several names yields the
  // one its parent's shape lists first. The result is empty when none of these parents reads the
  // role.
  for (ElementRole parent :
       {ElementRole::kDocument, ElementRole::kFeatureList, ElementRole::kFeature,
        ElementRole::kConfigs, ElementRole::kProperties}) {
    for (const ostra::ReadChild& child : ostra::ShapeOf(parent).children) {
      if (child.role == role) return child.name;
    }
  }
  return "";
}

namespace {

// The roles of the elements in which the walk reads a child named `name`.
std::vector<ostra::ElementRole> ContainersOf(const std::string& name) {
  // Filled in the order of kElementRoles, so PlacementOf can compare two results with == to see
  // whether two names are read in the same places.
  std::vector<ostra::ElementRole> containers;
  for (ostra::ElementRole role : ostra::kElementRoles) {
    for (const ostra::ReadChild& child : ostra::ShapeOf(role).children) {
      if (child.name == name) containers.push_back(role);
    }
  }
  return containers;
}

// The role an element named `name` has where the walk reads it.
ostra::ElementRole RoleOf(const std::string& name) {
  for (ostra::ElementRole role : ostra::kElementRoles) {
    for (const ostra::ReadChild& child : ostra::ShapeOf(role).children) {
      if (child.name == name) return child.role;
    }
  }
  // Reached only for a name that is read nowhere; PlacementOf has returned by then.
  return ostra::ElementRole::kDocument;
}

// How advice words the elements of one role.
struct RoleWording {
  // Where a child read in an element of the role stands: "inside a Configs
  // element"; empty for a role that reads no children.
  const char* placeOfChildren;
  // The word that follows the name of one element of the role ("element"
  // in "a Features element") and of several ("entries" in "Enable and
  // Disable entries"); empty when the name says enough.
  const char* oneNoun;
  const char* severalNoun;
};

RoleWording WordingOf(ostra::ElementRole role) {
  using R = ostra::ElementRole;
  switch (role) {
    case R::kDocument:
      return {"at the top level", "", ""};
    case R::kFeatureList:
      return {"inside a Features element", "element", "elements"};
    case R::kFeature:
      return {"directly inside a Feature", "", ""};
    case R::kConfigs:
      return {"inside a Configs element", "", ""};
    case R::kConfigEntry:
      return {"", "entry", "entries"};
    case R::kProperties:
      return {"inside a Properties element", "", ""};
    case R::kProperty:
      break;
  }
  return {"", "", ""};
}

std::string WithNoun(std::string text, const std::string& noun) {
  return noun.empty() ? text : text + " " + noun;
}

}  // namespace

const std::vector<std::string>& ReadElementNames() {
  static const std::vector<std::string> kNames = [] {
    std::vector<std::string> all;
    for (ostra::ElementRole role : ostra::kElementRoles) {
      for (const ostra::ReadChild& child : ostra::ShapeOf(role).children) {
        // Names are kept in the order first met, which is also the order PlacementOf lists them
        // in. A name read in several places is added once.
        if (std::find(all.begin(), all.end(), child.name) == all.end()) all.push_back(child.name);
      }
    }
    return all;
  }();
  return kNames;
}

std::string PlacementOf(const std::string& element) {
  const std::vector<ostra::ElementRole> containers = ContainersOf(element);
  // An empty result tells the caller that the walk reads no element of this name anywhere.
  if (containers.empty()) return "";
  // The names read in exactly the same places are told together.
  std::vector<std::string> together;
  for (const std::string& name : ReadElementNames()) {
    // `element` is itself among the names gone through, so `together` holds at least one name.
    if (ContainersOf(name) == containers) together.push_back(name);
  }
  std::string places;
  for (ostra::ElementRole container : containers) {
    if (!places.empty()) places += " or ";
    places += WordingOf(container).placeOfChildren;
  }
  const RoleWording wording = WordingOf(RoleOf(element));
  if (together.size() == 1) return WithNoun("a " + element, wording.oneNoun) + " belongs " + places;
  std::string subject;
  for (std::size_t i = 0; i < together.size(); ++i) {
    // Three names come out as "A, B and C": a comma before the second, "and" before the last.
    if (i != 0) subject += i + 1 == together.size() ? " and " : ", ";
    subject += together[i];
  }
  return WithNoun(subject, wording.severalNoun) + " belong " + places;
}

const char* OnOff(bool enabled) { return enabled ? "on" : "off"; }

const ptree& AttributesOf(const ptree& element) {
  // The reader puts an element's attributes in its first child, when it has
  // any, so the first child is the one the walk's look-up finds; looking at
  // it alone spares the path look-up for each of the many calls.
  static const ptree kNoAttributes;
  // The test for no children must come first, as front() needs a child to exist. Either way the
  // result is a reference, to the shared empty tree or into `element`, so it must not outlive the
  // tree.
  if (element.empty() || !ostra::IsNamed(element.front().first, ostra::names::kAttributes)) {
    return kNoAttributes;
  }
  return element.front().second;
}

}  // namespace ostra_features
