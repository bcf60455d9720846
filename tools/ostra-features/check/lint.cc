#include "check/lint.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <map>
#include <memory>
#include <ostream>
#include <set>
#include <sstream>
#include <unordered_map>
#include <unordered_set>

#include <boost/algorithm/string/predicate.hpp>

#include "check/confusables.h"
#include "cli/suggestions.h"
#include "cli/text_output.h"
#include "cli/trimmed.h"
#include "config/document_names.h"
#include "config/document_shape.h"
#include "config/list_answers.h"
#include "lookup/feature_path.h"
#include "model/host_session.h"
#include "model/shared_loads.h"
#include "state/feature_manager_impl.h"
#include "state/split_tokens.h"

namespace ostra_features {
namespace {

using boost::property_tree::ptree;
namespace names = ostra::names;

using ostra::ElementRole;
using ostra::SkipReason;

// The attributes that attach a schema to the document, which editors and
// validators read; accepted on the root element.
const std::vector<std::string> kSchemaAttributes = {"xmlns:xsi", "xsi:noNamespaceSchemaLocation",
                                                    "xsi:schemaLocation"};

// The names the walk reads among the children of an element of `role`.
std::vector<std::string> ReadChildNames(ElementRole role) {
  std::vector<std::string> names;
  for (const ostra::ReadChild& child : ostra::ShapeOf(role).children) names.push_back(child.name);
  return names;
}

// Answers what holds for every host, from the library's own list tests,
// each asked of a manager whose context strings all hold one probe
// string (a list test reads only the string of its own kind). Two kinds
// of host stand for all others. The host with empty strings: a token
// matches it only where it matches every value of its kind ('all'). And,
// for a token, the host spelled like it, the one it matches most surely:
// every other host it matches reads alike to every list, except that a
// platform token holding both families' letters matches hosts of each
// family apart, so such a token is never taken as covered.
class HostProbes {
 public:
  bool ListMatches(ostra::ConditionList kind, const std::string& value,
                   const std::string& context) {
    return Answer('l', kind, value, context);
  }

  // Whether a platform token can match any host at all, asked with the
  // most favourable platform: the token itself. A token that does not
  // match a host whose platform is spelled exactly like it matches none.
  bool CanEverMatch(const std::string& token) {
    return Answer('t', ostra::ConditionList::kPlatform, token, token);
  }

  bool MatchesEveryHost(ostra::ConditionList kind, const std::string& value) {
    return ListMatches(kind, value, "");
  }

  // Whether the list `outer` matches every host that the list `inner`
  // matches; null stands for an absent attribute, which every host passes.
  bool Covers(ostra::ConditionList kind, const std::string* outer, const std::string* inner) {
    if (outer == nullptr) return true;
    if (inner == nullptr) return MatchesEveryHost(kind, *outer);
    std::vector<std::string> tokens;
    ostra::SplitTokens(*inner, tokens, names::kListSeparators);
    if (tokens.empty()) return false;
    for (const std::string& token : tokens) {
      if (kind == ostra::ConditionList::kPlatform && HoldsBothFamilies(token)) return false;
      if (!ListMatches(kind, *outer, token)) return false;
    }
    return true;
  }

 private:
  static bool HoldsBothFamilies(const std::string& token) {
    return std::all_of(std::begin(names::kPlatformFamilies), std::end(names::kPlatformFamilies),
                       [&](const names::PlatformFamily& family) {
                         return token.find(family.letters) != std::string::npos;
                       });
  }

  // The answer of a list test ('l') or token test ('t') of `kind` on
  // `value` for the host `context`, each asked once.
  bool Answer(char test, ostra::ConditionList kind, const std::string& value,
              const std::string& context) {
    std::string key = std::string(1, test) + static_cast<char>('0' + static_cast<int>(kind)) +
                      context + '\0' + value;
    const auto known = answers_.find(key);
    if (known != answers_.end()) return known->second;
    const ostra::FeatureManagerImpl& host = Host(context);
    const bool answer =
        test == 'l' ? host.ListMatches(kind, value) : host.TokenMatches(kind, value);
    answers_.emplace(std::move(key), answer);
    return answer;
  }

  // A manager for `context`. The questions about one entry ask a few hosts
  // in turn, so a few are kept, and memory stays bounded however many
  // tokens a document holds.
  const ostra::FeatureManagerImpl& Host(const std::string& context) {
    constexpr std::size_t kKept = 32;
    auto found = hosts_.find(context);
    if (found != hosts_.end()) return *found->second;
    if (hosts_.size() >= kKept) hosts_.clear();
    std::istringstream noDocument;
    auto host =
        std::make_unique<ostra::FeatureManagerImpl>(noDocument, context, context, context, 0);
    return *hosts_.emplace(context, std::move(host)).first->second;
  }

  std::unordered_map<std::string, bool> answers_;
  std::map<std::string, std::unique_ptr<ostra::FeatureManagerImpl>> hosts_;
};

// The value of each condition attribute that decides an entry's result
// (the last of its name), by kind; null for one the entry lacks.
std::vector<const std::string*> DecidingValues(const ostra::ConfigEntryRecord& entry) {
  std::vector<const std::string*> values(ostra::kConditionListCount, nullptr);
  for (const ostra::ConditionOutcome& condition : entry.conditions) {
    if (!condition.superseded) values[static_cast<std::size_t>(condition.list)] = &condition.value;
  }
  return values;
}

// Managers without a document, whose matchers answer for the declared
// contexts: which tokens and entries match which host. The loading walk
// meets a context only through the list tests of the document's condition
// values, so contexts for which every one of those values tests alike get
// the same answers everywhere; one manager stands for each such group,
// and a product's hundred contexts cost a handful of walks. The groups
// are the classes SharedLoads sorts contexts into.
class ContextProbes {
 public:
  ContextProbes(const DeclaredContexts& declared, const LoadRecords& records)
      : declared_(declared) {
    const std::vector<std::string> empty{""};
    const auto orEmpty =
        [&](const std::vector<std::string>& list) -> const std::vector<std::string>& {
      return list.empty() ? empty : list;
    };
    representatives_ = SharedLoads::ProductRepresentatives(
        ConditionTextsOf(records), orEmpty(declared.platforms), orEmpty(declared.languages),
        orEmpty(declared.licensings));
    for (const HostContext& context : representatives_) {
      std::istringstream noDocument;
      hosts_.push_back(std::make_unique<ostra::FeatureManagerImpl>(
          noDocument, context.platform, context.language, context.licensing, 0));
    }
    answers_.resize(hosts_.size());
  }

  // One context of each group, in the order of the declared combinations.
  const std::vector<HostContext>& representatives() const { return representatives_; }

  const DeclaredContexts& declared() const { return declared_; }
  // The values declared for lists of `kind`; empty when the file lists none.
  const std::vector<std::string>& ValuesOf(ostra::ConditionList kind) const {
    return DeclaredValues(declared_, kind);
  }

  // Whether `token` of a list of `kind` matches some declared value.
  bool MatchesSomeValue(ostra::ConditionList kind, const std::string& token) {
    const std::string key = std::to_string(static_cast<int>(kind)) + '\n' + token;
    const auto known = tokens_.find(key);
    if (known != tokens_.end()) return known->second;
    bool matches = false;
    for (const std::string& value : ValuesOf(kind)) {
      matches = ostra::FeatureManagerImpl::TokenMatches(kind, value, token);
      if (matches) break;
    }
    return tokens_[key] = matches;
  }

  // The groups of declared contexts, by index, in which `entry` matches;
  // worked out once for all the entries whose conditions are the same.
  const std::vector<bool>& ContextsMatching(const ostra::ConfigEntryRecord& entry) {
    std::string key;
    for (const ostra::ConditionOutcome& condition : entry.conditions) {
      if (condition.superseded) continue;
      key += std::to_string(static_cast<int>(condition.list)) + '\0' + condition.value + '\1';
    }
    const auto known = matching_.find(key);
    if (known != matching_.end()) return known->second;
    std::vector<bool> matching;
    for (std::size_t i = 0; i < hosts_.size(); ++i) {
      matching.push_back(hosts_[i]->EvaluateConfigEntry(*entry.entry, nullptr, &answers_[i]));
    }
    return matching_.emplace(std::move(key), std::move(matching)).first->second;
  }

  // How many contexts the declared values make.
  std::size_t DeclaredCount() const {
    std::size_t count = 1;
    for (const std::vector<std::string>* list :
         {&declared_.platforms, &declared_.languages, &declared_.licensings}) {
      count *= std::max<std::size_t>(1, list->size());
    }
    return count;
  }

 private:
  const DeclaredContexts& declared_;
  std::vector<std::unique_ptr<ostra::FeatureManagerImpl>> hosts_;
  // Each host's answers of the list tests so far.
  std::vector<ostra::ListAnswers> answers_;
  std::vector<HostContext> representatives_;
  std::map<std::string, bool> tokens_;
  std::map<std::string, std::vector<bool>> matching_;
};

// The tokens of a condition value, as the matcher splits them.
std::vector<std::string> TokensOf(const std::string& value) {
  std::vector<std::string> tokens;
  ostra::SplitTokens(value, tokens, names::kListSeparators);
  return tokens;
}

// What an entry's conditions come to, for telling repeated entries apart:
// the last value of each condition attribute, as sorted distinct tokens.
std::string ConditionKey(const ostra::ConfigEntryRecord& entry) {
  std::map<std::string, std::vector<std::string>> conditions;
  for (const ostra::ConditionOutcome& condition : entry.conditions) {
    if (condition.superseded) continue;
    std::vector<std::string> tokens = TokensOf(condition.value);
    std::sort(tokens.begin(), tokens.end());
    tokens.erase(std::unique(tokens.begin(), tokens.end()), tokens.end());
    conditions[condition.attribute] = std::move(tokens);
  }
  std::string key;
  for (const auto& condition : conditions) {
    key += condition.first + '=';
    for (const std::string& token : condition.second) key += token + ',';
    key += '\n';
  }
  return key;
}

// The lower-case form of a capital letter of the two-byte UTF-8 range
// (Latin-1, Latin Extended-A, Greek, Cyrillic), or `c` itself.
std::uint32_t LowerLetter(std::uint32_t c) {
  const bool latin1 = c >= 0xC0 && c <= 0xDE && c != 0xD7;
  const bool greek = c >= 0x391 && c <= 0x3A9 && c != 0x3A2;
  const bool cyrillic = c >= 0x410 && c <= 0x42F;
  if (latin1 || greek || cyrillic) return c + 0x20;
  if (c >= 0x400 && c <= 0x40F) return c + 0x50;
  // Latin Extended-A pairs a capital with the small letter after it: at
  // even code points, and at odd ones from U+0139 to U+0148 and U+0179.
  const bool evenPairs = (c >= 0x100 && c <= 0x137 && c != 0x130) || (c >= 0x14A && c <= 0x177);
  const bool oddPairs = (c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E);
  if ((evenPairs && c % 2 == 0) || (oddPairs && c % 2 == 1)) return c + 1;
  return c;
}

// `text` with its letters in lower case, for names that differ only in
// letter case: the ASCII ones, and those of the scripts most names hold
// beside them ("Ärger", "ärger").
std::string Lowered(const std::string& text) {
  std::string lowered;
  lowered.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto lead = static_cast<unsigned char>(text[i]);
    const auto next = i + 1 < text.size() ? static_cast<unsigned char>(text[i + 1]) : 0;
    if (lead < 0x80) {
      lowered += static_cast<char>(std::tolower(lead));
    } else if (lead >= 0xC2 && lead <= 0xDF && (next & 0xC0) == 0x80) {
      const std::uint32_t c = LowerLetter(((lead & 0x1Fu) << 6) | (next & 0x3Fu));
      lowered += static_cast<char>(0xC0 | (c >> 6));
      lowered += static_cast<char>(0x80 | (c & 0x3F));
      ++i;
    } else {
      lowered += static_cast<char>(lead);
    }
  }
  return lowered;
}

// The separators people write by mistake in a list of tokens.
constexpr char kMistakenSeparators[] = "|;/+&";
// Those of them that no token of any host's context plausibly holds.
constexpr char kForeignSeparators[] = "|;";

class Linter {
 public:
  Linter(const Document& document, const LoadRecords& records, const LintSettings& settings)
      : document_(document), records_(records) {
    if (settings.contexts != nullptr) {
      probes_ = std::make_unique<ContextProbes>(*settings.contexts, records);
    }
  }

  std::vector<Finding> Run() {
    if (!LintTopLevel(document_.tree())) return std::move(findings_);
    for (const ElementEvents& events : records_.elements()) LintElement(events);
    LintProperties();
    LintCaseOnlyPaths();
    if (probes_ != nullptr) LintOffEverywhere();
    return std::move(findings_);
  }

 private:
  void Warn(const char* rule, const ptree* element, const std::string& path,
            const std::string& message) {
    const Position position =
        element != nullptr ? document_.lines().PositionOf(element) : Position{};
    findings_.push_back({position, rule, path, message});
  }

  // Whether renaming `name` to its nearest expected name would only make a
  // second Configs, Properties or Features, which is ignored as well.
  bool WouldBeSecondContainer(const std::string& name,
                              const std::vector<std::string>& expected) const {
    const std::string nearest = NearestName(name, expected);
    const bool container =
        nearest == names::kConfigs || nearest == names::kProperties || nearest == names::kFeatures;
    return container && parent_ != nullptr && parent_->count(nearest) != 0;
  }

  // Offers the last finding's repair: `name` becomes the one nearest
  // expected name, unless another is as near or the name is given twice.
  void OfferRename(Fix::Kind kind, const std::string& name,
                   const std::vector<std::string>& expected,
                   const std::vector<ostra::SkippedAttribute>& attributes) {
    const std::string nearest = NearestName(name, expected);
    if (nearest.empty() || !NearestIsUnique(name, expected)) return;
    const auto sameName = [&](const ostra::SkippedAttribute& a) { return *a.name == name; };
    if (std::count_if(attributes.begin(), attributes.end(), sameName) > 1) return;
    findings_.back().fix = {kind, name, nearest};
  }

  // False when the walk reads no top-level element, which says all there
  // is to say.
  bool LintTopLevel(const ptree& tree) {
    if (tree.empty()) {
      Warn(rules::kNoFeatures, nullptr, "",
           "the document has no elements, so it declares no features");
      return false;
    }
    if (records_.SkippedTopLevel() < tree.size()) return true;
    const ptree::value_type& root = tree.front();
    Warn(rules::kNoFeatures, &root.second, "",
         "the root element is " + Quoted(root.first) + ", not 'Features'" +
             DidYouMean(root.first, {names::kFeatures}) +
             ": only a top-level Features element is read, so the document declares no "
             "features");
    return false;
  }

  // The findings of one element, in the order a reader meets them at its
  // line: its attributes, what is wrong with the element itself, its text.
  void LintElement(const ElementEvents& events) {
    switch (events.role) {
      case ElementRole::kFeature:
        LintFeature(events);
        return;
      case ElementRole::kConfigEntry:
        return;  // with its feature, which compares its entries
      case ElementRole::kFeatureList:
        // The attributes that attach a schema belong on the root.
        LintAttributes(events, names::kFeatures,
                       events.path.empty() ? kSchemaAttributes : std::vector<std::string>{});
        break;
      default:
        LintAttributes(events, ElementNameOf(events.role));
        break;
    }
    if (events.unnamedProperty) {
      Warn(rules::kUnnamedProperty, events.element, events.path,
           "a Property without a name is ignored");
    }
    LintChildren(events, ElementNameOf(events.role));
  }

  // At the run of text itself, which may stand lines below its element's
  // tag and below the element's other runs.
  void WarnText(const ptree& element, const ptree& text, const std::string& elementName,
                const std::string& path, const std::string& advice) {
    Warn(rules::kIgnoredText, &element, path,
         "text inside " + elementName + " is ignored" + advice);
    const Position at = document_.lines().TextPositionOf(&text);
    if (at.line != 0) findings_.back().position = at;
  }

  void WarnIgnoredChild(const ptree& child, const std::string& childName,
                        const std::string& container, const std::string& path,
                        const std::vector<std::string>& expected) {
    std::string message = "element " + Quoted(childName) + " inside " + container + " is ignored";
    const char* rule = rules::kUnknownElement;
    const std::vector<std::string>& known = ReadElementNames();
    if (std::count(known.begin(), known.end(), childName) != 0) {
      rule = rules::kMisplacedElement;
      message += ": " + PlacementOf(childName);
    } else {
      const std::string hint = DidYouMean(childName, expected);
      message += hint.empty() ? DidYouMean(childName, known) : hint;
    }
    Warn(rule, &child, path, message);
    if (rule == rules::kUnknownElement && !WouldBeSecondContainer(childName, expected)) {
      OfferRename(Fix::Kind::kRenameElement, childName, expected, {});
    }
  }

  // The attributes the walk passed over, apart from `accepted`; a repeated
  // one is told once.
  void LintAttributes(const ElementEvents* events, const std::string& elementName,
                      const std::string& path, const std::vector<std::string>& accepted = {}) {
    if (events == nullptr) return;
    const std::vector<std::string>& read = ostra::ShapeOf(events->role).attributes;
    std::vector<std::string> repeated;
    for (const ostra::SkippedAttribute& attribute : events->attributes) {
      const std::string& name = *attribute.name;
      if (attribute.reason == SkipReason::kUnreadAttribute) {
        if (std::count(accepted.begin(), accepted.end(), name) != 0) continue;
        Warn(rules::kUnknownAttribute, events->element, path,
             "attribute " + Quoted(name) + " on " + elementName + " is ignored" +
                 DidYouMean(name, read));
        OfferRename(Fix::Kind::kRenameAttribute, name, read, events->attributes);
      } else if (std::count(repeated.begin(), repeated.end(), name) == 0) {
        repeated.push_back(name);
        Warn(rules::kRepeatedAttribute, events->element, path,
             "attribute " + Quoted(name) + " is given more than once on " + elementName +
                 "; only the last one counts");
      }
    }
  }
  void LintAttributes(const ElementEvents& events, const std::string& elementName,
                      const std::vector<std::string>& accepted = {}) {
    LintAttributes(&events, elementName, events.path, accepted);
  }

  // The children the walk passed over in `events`' element.
  void LintChildren(const ElementEvents* events, const std::string& elementName,
                    const std::string& path) {
    if (events == nullptr) return;
    const ElementRole role = events->role;
    parent_ = events->element;
    for (const ostra::SkippedElement& child : events->children) {
      const std::string& key = *child.name;
      switch (child.reason) {
        case SkipReason::kText:
          WarnText(*events->element, *child.element, elementName, path, TextAdvice(role));
          break;
        case SkipReason::kSecondContainer:
          if (role == ElementRole::kDocument) {
            Warn(rules::kIgnoredTopLevel, child.element, path,
                 "a second top-level Features element is ignored with everything in it");
          } else {
            Warn(rules::kSecondContainer, child.element, path,
                 "a second " + key +
                     " element in one Feature is ignored with everything in it; only the first "
                     "counts");
          }
          break;
        default:
          LintUnreadChild(*child.element, key, role, elementName, path);
          break;
      }
    }
  }
  void LintChildren(const ElementEvents& events, const std::string& elementName) {
    LintChildren(&events, elementName, events.path);
  }

  static std::string TextAdvice(ElementRole role) {
    if (role == ElementRole::kConfigEntry) {
      return ": conditions are the platform, language and licensing attributes";
    }
    if (role == ElementRole::kProperty) return ": the value goes in the value attribute";
    return "";
  }

  void LintUnreadChild(const ptree& child, const std::string& key, ElementRole role,
                       const std::string& elementName, const std::string& path) {
    if (role == ElementRole::kDocument) {
      Warn(rules::kIgnoredTopLevel, &child, path,
           "top-level element " + Quoted(key) + " is ignored");
    } else if (role == ElementRole::kConfigEntry) {
      Warn(rules::kMisplacedElement, &child, path,
           "element " + Quoted(key) + " inside " + elementName +
               " is ignored: conditions are attributes of the entry");
    } else if (role == ElementRole::kProperty) {
      Warn(rules::kUnknownElement, &child, path,
           "element " + Quoted(key) + " inside Property is ignored");
    } else {
      WarnIgnoredChild(child, key, elementName, path, ReadChildNames(role));
    }
  }

  void LintFeature(const ElementEvents& events) {
    const ostra::FeatureLoadRecord* record = records_.Find(events.element);
    if (record == nullptr) {
      const UnnamedFeature* unnamed = records_.FindUnnamed(events.element);
      if (unnamed == nullptr) return;
      std::string ownerPath = unnamed->pathPrefix;
      if (!ownerPath.empty()) ownerPath.pop_back();
      LintAttributes(&events, names::kFeature, ownerPath);
      Warn(rules::kUnnamedFeature, events.element, ownerPath,
           "a Feature without a name is skipped with everything inside it");
      return;
    }
    const std::string& path = record->path;
    LintAttributes(&events, names::kFeature, path);
    LintName(*record);
    LintAlwaysOn(*record);
    LintEnabledValue(*record);
    if (!record->stored) LintRepeatedPath(*record);
    LintChildren(&events, names::kFeature, path);
    LintConfigEntries(*record);
  }

  // An entry without any attribute matches every host: the feature's own
  // rules then always give the same answer, which enabled could say.
  void WarnBareEntry(const ostra::ConfigEntryRecord& entry,
                     const ostra::FeatureLoadRecord& record) {
    const bool disable = *entry.kind == names::kDisable;
    Warn(rules::kNoCondition, entry.entry, record.path,
         "this <" + *entry.kind +
             "/> has no condition at all, so it matches every host: the "
             "feature is " +
             (disable ? "off" : "on") +
             (disable ? " everywhere" : " wherever its enclosing features are") +
             " (to say so, write " + (disable ? "enabled=\"0\"" : "enabled=\"1\"") +
             "; to limit it, give it a platform, language or licensing)");
  }

  // A name that a host cannot ask for as people would write it: blanks at
  // the edges of a component, an empty component, a '/' at either end.
  void LintName(const ostra::FeatureLoadRecord& record) {
    const ostra::FeatureLoadRecord* parent = records_.Parent(record);
    const std::size_t nameStart = parent == nullptr ? 0 : parent->path.size() + 1;
    if (nameStart > record.path.size()) return;
    const std::string name = record.path.substr(nameStart);
    std::string problem;
    std::vector<std::string> components;
    std::size_t begin = 0;
    for (;;) {
      const std::size_t end = name.find(ostra::kPathSeparator, begin);
      const std::string component =
          name.substr(begin, end == std::string::npos ? std::string::npos : end - begin);
      if (component.empty()) {
        if (problem.empty()) {
          problem = begin == 0                 ? "starts with '/'"
                    : end == std::string::npos ? "ends with '/'"
                                               : "has an empty component ('//')";
        }
      } else {
        const std::string trimmed = Trimmed(component);
        if (trimmed != component && problem.empty()) problem = "has a blank at an edge";
        if (!trimmed.empty()) components.push_back(trimmed);
      }
      if (end == std::string::npos) break;
      begin = end + 1;
    }
    if (problem.empty() && name.find('\\') != std::string::npos) {
      std::string obvious = name;
      std::replace(obvious.begin(), obvious.end(), '\\', ostra::kPathSeparator[0]);
      if (parent != nullptr) obvious = parent->path + std::string(ostra::kPathSeparator) + obvious;
      Warn(rules::kMisleadingName, record.element, record.path,
           "the name " + EscapedInQuotes(name) +
               " holds '\\', which separates nothing in a path: it is one component, and a host "
               "that asks for '" +
               ShowName(obvious) + "' gets off");
      return;
    }
    const LookAlike lookAlike = FindLookAlike(name);
    if (problem.empty() && !lookAlike.description.empty()) {
      std::string obvious = lookAlike.looksLike;
      if (parent != nullptr) obvious = parent->path + std::string(ostra::kPathSeparator) + obvious;
      Warn(rules::kLookAlikeCharacter, record.element, record.path,
           "the name " + EscapedInQuotes(name) + " holds " + lookAlike.description +
               ", which looks like an ASCII character and is not: a host that asks for '" +
               ShowName(obvious) + "' gets off");
      return;
    }
    if (problem.empty() && HoldsUnseenCharacter(name)) {
      Warn(rules::kMisleadingName, record.element, record.path,
           "the name " + EscapedInQuotes(name) +
               " holds a character that does not show: a host that asks for the name as it "
               "looks gets off; only the exact path " +
               EscapedInQuotes(record.path) + " reads this feature");
      return;
    }
    if (problem.empty()) return;
    std::string obvious = parent == nullptr ? "" : parent->path;
    for (const std::string& component : components) {
      obvious += (obvious.empty() ? "" : std::string(ostra::kPathSeparator)) + component;
    }
    Warn(rules::kMisleadingName, record.element, record.path,
         "the name " + EscapedInQuotes(name) + " " + problem + ": a host that asks for '" +
             ShowName(obvious) + "' gets off; only the exact path " + EscapedInQuotes(record.path) +
             " reads this feature");
  }

  // A path on the library's built-in always-on list reads on whatever the
  // document says; the list is asked of a manager built without one.
  void LintAlwaysOn(const ostra::FeatureLoadRecord& record) {
    static const ostra::FeatureManagerImpl builtIn;
    if (builtIn.always_on_features().count(record.path) == 0) return;
    std::string switchingOff;
    if (!record.enabledMark) {
      switchingOff = record.enabledValue == nullptr
                         ? "its missing enabled=\"1\" switches"
                         : "enabled=" + EscapedInQuotes(*record.enabledValue) + " switches";
    } else {
      const auto& entries = records_.EntriesOf(record.element);
      if (std::none_of(entries.begin(), entries.end(),
                       [](const ostra::ConfigEntryRecord* entry) { return entry->consulted; })) {
        return;
      }
      switchingOff = "its Disable entries switch";
    }
    const auto& all = records_.records();
    const bool nests = std::any_of(all.begin(), all.end(), [&](const ostra::FeatureLoadRecord& r) {
      return records_.Parent(r) == &record;
    });
    Warn(rules::kAlwaysOnFeature, record.element, record.path,
         "the path " + Quoted(record.path) +
             " is on the library's built-in always-on list, so a host reads it on and never "
             "consults its state: " +
             switchingOff + " nothing off" +
             (nests ? " (the features nested in it still follow the state stored here)" : ""));
  }

  // The properties of each feature path, together, for names that repeat,
  // differ only in letter case, have blank edges or hold a look-alike.
  void LintProperties() {
    struct Seen {
      const ReadProperty* first;
    };
    std::unordered_map<std::string, std::map<std::string, Seen>> exact;
    std::unordered_map<std::string, std::map<std::string, Seen>> folded;
    for (const ReadProperty& property : records_.properties()) {
      const std::string& name = *property.name;
      LintPropertyName(property);
      auto& sameName = exact[property.path];
      const auto repeated = sameName.find(name);
      if (repeated != sameName.end()) {
        Warn(rules::kRepeatedProperty, property.element, property.path,
             "the property " + Quoted(name) + " is given again" +
                 LineNote(repeated->second.first->element, " (first at line ", ")") +
                 ": a host's list holds both values, in document order");
        continue;
      }
      sameName.emplace(name, Seen{&property});
      auto& sameLetters = folded[property.path];
      const auto similar = sameLetters.find(Lowered(name));
      if (similar != sameLetters.end()) {
        Warn(rules::kCaseOnlyDifference, property.element, property.path,
             "the property " + Quoted(name) + " differs from " +
                 Quoted(*similar->second.first->name) +
                 LineNote(similar->second.first->element, " (line ", ")") +
                 " only in letter case: names compare with case, so a host's list holds both");
        continue;
      }
      sameLetters.emplace(Lowered(name), Seen{&property});
    }
  }

  void LintPropertyName(const ReadProperty& property) {
    const std::string& name = *property.name;
    const std::string trimmed = Trimmed(name);
    if (trimmed != name) {
      Warn(rules::kMisleadingName, property.element, property.path,
           "the property name " + EscapedInQuotes(name) +
               " has a blank at an edge: a host that looks for '" + ShowName(trimmed) +
               "' finds nothing");
      return;
    }
    const LookAlike lookAlike = FindLookAlike(name);
    if (!lookAlike.description.empty()) {
      Warn(rules::kLookAlikeCharacter, property.element, property.path,
           "the property name " + EscapedInQuotes(name) + " holds " + lookAlike.description +
               ", which looks like an ASCII character and is not: a host that looks for '" +
               ShowName(lookAlike.looksLike) + "' finds nothing");
      return;
    }
    if (HoldsUnseenCharacter(name)) {
      Warn(rules::kMisleadingName, property.element, property.path,
           "the property name " + EscapedInQuotes(name) +
               " holds a character that does not show: a host that looks for the name as it "
               "looks finds nothing");
    }
  }

  // Sibling paths that differ only in letter case: of paths whose
  // enclosing paths differ too, only the outermost pair is told.
  void LintCaseOnlyPaths() {
    std::unordered_map<std::string, std::string> byLetters;
    for (const std::string& path : records_.DeclaredPaths()) {
      const auto seen = byLetters.emplace(Lowered(path), path);
      if (seen.second) continue;
      const std::string& other = seen.first->second;
      const std::size_t split = path.rfind(ostra::kPathSeparator[0]);
      const bool siblings = split == std::string::npos
                                ? other.find(ostra::kPathSeparator[0]) == std::string::npos
                                : other.compare(0, split, path, 0, split) == 0;
      if (!siblings) continue;
      const ostra::FeatureLoadRecord& record = *records_.RecordsOf(path).front();
      Warn(rules::kCaseOnlyDifference, record.element, path,
           "the path " + Quoted(path) + " differs from " + Quoted(other) +
               LineNote(records_.RecordsOf(other).front()->element, " (line ", ")") +
               " only in letter case: paths compare with case, so these are two features, and a "
               "host that asks for one never reads the other");
    }
  }

  void LintEnabledValue(const ostra::FeatureLoadRecord& record) {
    if (record.enabledMark || record.enabledValue == nullptr) return;
    if (!LooksTrue(*record.enabledValue)) return;
    Warn(rules::kEnabledNotOne, record.element, record.path,
         "enabled=" + EscapedInQuotes(*record.enabledValue) +
             " is not \"1\", so the feature is off unless an Enable entry matches");
    findings_.back().fix = {Fix::Kind::kSetEnabled, *record.enabledValue, "1"};
  }

  void LintRepeatedPath(const ostra::FeatureLoadRecord& record) {
    const std::vector<const ostra::FeatureLoadRecord*>& all = records_.RecordsOf(record.path);
    const ostra::FeatureLoadRecord& first = *all.front();
    std::string message = "the path " + Quoted(record.path) + " is declared again";
    const unsigned firstLine = document_.LineOf(first.element);
    if (firstLine != 0) message += " (first at line " + std::to_string(firstLine) + ")";
    message += ": the state decided here (" + std::string(OnOff(record.state)) +
               ") is ignored and the first one (" + OnOff(first.state) +
               ") stays; properties given here are added to the path's list";
    Warn(rules::kRepeatedPath, record.element, record.path, message);
  }

  // The entries of the kind the walk consults, checked as a whole for
  // repeats and, with contexts, for entries that never decide.
  struct ConsultedEntry {
    const ostra::ConfigEntryRecord* record;
    const ptree* entry;
    std::string key;
    std::vector<bool> matching;
  };

  void LintConfigEntries(const ostra::FeatureLoadRecord& record) {
    std::vector<ConsultedEntry> consulted;
    for (const ostra::ConfigEntryRecord* entry : records_.EntriesOf(record.element)) {
      LintConfigEntry(*entry, record);
      if (entry->consulted) consulted.push_back({entry, entry->entry, "", {}});
    }
    LintRepeatedEntries(consulted, record);
  }

  void LintRepeatedEntries(std::vector<ConsultedEntry>& consulted,
                           const ostra::FeatureLoadRecord& record) {
    // Only an entry with another before it can repeat one.
    if (consulted.size() > 1) {
      for (ConsultedEntry& entry : consulted) entry.key = ConditionKey(*entry.record);
    }
    const char* kind = record.consultedKind;
    std::vector<bool> covered;
    std::vector<const ptree*> coveredBy;
    for (std::size_t i = 0; i < consulted.size(); ++i) {
      ConsultedEntry& entry = consulted[i];
      const auto earlier =
          std::find_if(consulted.begin(), consulted.begin() + static_cast<long>(i),
                       [&](const ConsultedEntry& e) { return e.key == entry.key; });
      if (earlier != consulted.begin() + static_cast<long>(i)) {
        Warn(rules::kRepeatedRule, entry.entry, record.path,
             std::string("this ") + kind + " entry repeats the one" +
                 document_.AtLine(earlier->entry) + ", so it never changes the answer");
        continue;
      }
      if (probes_ == nullptr) {
        LintShadowedEverywhere(consulted, i, record);
        continue;
      }
      entry.matching = probes_->ContextsMatching(*entry.record);
      if (covered.empty()) {
        covered.assign(entry.matching.size(), false);
        coveredBy.assign(entry.matching.size(), nullptr);
      }
      bool matchesSomewhere = false;
      bool decidesSomewhere = false;
      const ptree* shadowing = nullptr;
      for (std::size_t c = 0; c < entry.matching.size(); ++c) {
        if (!entry.matching[c]) continue;
        matchesSomewhere = true;
        if (covered[c]) {
          shadowing = coveredBy[c];
        } else {
          decidesSomewhere = true;
          covered[c] = true;
          coveredBy[c] = entry.entry;
        }
      }
      if (matchesSomewhere && !decidesSomewhere) {
        Warn(rules::kShadowedRule, entry.entry, record.path,
             std::string("this ") + kind +
                 " entry never decides: in every declared context it matches, the entry" +
                 document_.AtLine(shadowing) + " already does");
      }
    }
  }

  // " (first at line N)" and the like, or nothing where the line is not
  // known.
  std::string LineNote(const ptree* element, const char* before, const char* after) const {
    const unsigned line = document_.LineOf(element);
    return line == 0 ? std::string() : before + std::to_string(line) + after;
  }

  // Without contexts: the entry never decides for any host when an earlier
  // one matches every host it matches.
  void LintShadowedEverywhere(const std::vector<ConsultedEntry>& consulted, std::size_t index,
                              const ostra::FeatureLoadRecord& record) {
    const std::vector<const std::string*> inner = DecidingValues(*consulted[index].record);
    for (std::size_t earlier = 0; earlier < index; ++earlier) {
      const std::vector<const std::string*> outer = DecidingValues(*consulted[earlier].record);
      bool covers = true;
      for (std::size_t kind = 0; covers && kind < ostra::kConditionListCount; ++kind) {
        covers = hosts_.Covers(static_cast<ostra::ConditionList>(kind), outer[kind], inner[kind]);
      }
      if (!covers) continue;
      Warn(rules::kShadowedRule, consulted[index].entry, record.path,
           std::string("this ") + record.consultedKind +
               " entry never decides: wherever it matches, the entry" +
               document_.AtLine(consulted[earlier].entry) + " already does");
      return;
    }
  }

  // An entry with conditions that every host passes says what enabled could.
  void LintMatchesEveryHost(const ostra::ConfigEntryRecord& entry,
                            const ostra::FeatureLoadRecord& record) {
    std::string conditions;
    for (const ostra::ConditionOutcome& condition : entry.conditions) {
      if (condition.superseded) continue;
      if (!hosts_.MatchesEveryHost(condition.list, condition.value)) return;
      conditions += (conditions.empty() ? "" : " ") + condition.attribute + "=" +
                    EscapedInQuotes(condition.value);
    }
    const bool disable = *entry.kind == names::kDisable;
    Warn(rules::kMatchesEveryHost, entry.entry, record.path,
         "this " + *entry.kind + " entry matches every host, since every host passes " +
             conditions + ": the feature is " +
             (disable ? "off everywhere" : "on wherever its enclosing features are") +
             " (to say so, write " + (disable ? "enabled=\"0\"" : "enabled=\"1\"") + ")");
  }

  void LintConfigEntry(const ostra::ConfigEntryRecord& entry,
                       const ostra::FeatureLoadRecord& record) {
    const std::string& path = record.path;
    const std::string& kind = *entry.kind;
    if (!entry.consulted && record.enabledMark) {
      Warn(rules::kRuleNeverConsulted, entry.entry, path,
           "this Enable entry is never consulted: with enabled=\"1\" only Disable entries are");
    } else if (!entry.consulted) {
      const std::string why =
          record.enabledValue == nullptr
              ? "the feature has no enabled attribute"
              : "enabled=" + EscapedInQuotes(*record.enabledValue) + " is not \"1\"";
      Warn(rules::kRuleNeverConsulted, entry.entry, path,
           "this Disable entry is never consulted: " + why + ", so only Enable entries are");
    }
    const ElementEvents* events = records_.EventsOf(entry.entry);
    LintAttributes(events, kind, path);
    const bool anyAttribute =
        !entry.conditions.empty() || (events != nullptr && !events->attributes.empty());
    if (entry.consulted && anyAttribute && entry.conditions.empty()) {
      Warn(rules::kNoCondition, entry.entry, path,
           "this " + kind + " entry has no condition attribute it knows, so it matches every host");
    } else if (entry.consulted && !anyAttribute) {
      WarnBareEntry(entry, record);
    } else if (entry.consulted) {
      LintMatchesEveryHost(entry, record);
    }
    for (const ostra::ConditionOutcome& condition : entry.conditions) {
      LintCondition(*entry.entry, kind, path, condition);
    }
    LintChildren(events, kind, path);
  }

  void LintCondition(const ptree& entry, const std::string& kind, const std::string& path,
                     const ostra::ConditionOutcome& condition) {
    const std::string& attribute = condition.attribute;
    const std::string& value = condition.value;
    const std::vector<std::string> tokens = TokensOf(value);
    if (tokens.empty()) {
      Warn(rules::kEmptyCondition, &entry, path,
           attribute + "=" + EscapedInQuotes(value) + " lists no value, so this " + kind +
               " entry can never match");
      return;
    }
    if (probes_ != nullptr && !probes_->ValuesOf(condition.list).empty()) {
      for (const std::string& token : tokens) LintDeclaredToken(entry, path, condition, token);
      return;
    }
    for (const std::string& token : tokens) {
      if (LintTokenSpelling(entry, path, condition, token)) continue;
      if (condition.list != ostra::ConditionList::kPlatform) continue;
      if (hosts_.CanEverMatch(token)) continue;
      Warn(rules::kPlatformNeverMatches, &entry, path,
           "platform token " + Quoted(token) +
               " can never match a platform: only 'all' and tokens holding a lower-case "
               "'win' or 'mac' can");
    }
  }

  // Without declared values: a token that holds a separator of another
  // syntax, or a look-alike character. True when it reports one.
  bool LintTokenSpelling(const ptree& entry, const std::string& path,
                         const ostra::ConditionOutcome& condition, const std::string& token) {
    const std::string what = condition.attribute + " token " + Quoted(token);
    const std::size_t separator = token.find_first_of(kForeignSeparators);
    if (separator != std::string::npos) {
      std::vector<std::string> parts;
      ostra::SplitTokens(token, parts, kForeignSeparators);
      std::string joined;
      for (const std::string& part : parts) joined += (joined.empty() ? "" : ", ") + part;
      // Separators alone leave nothing to suggest.
      const std::string hint = joined.empty() ? "" : " (did you mean '" + ShowName(joined) + "'?)";
      Warn(rules::kTokenSeparator, &entry, path,
           what + " holds '" + token[separator] +
               "', which separates nothing: tokens are separated by commas or blanks, so this "
               "is one token, which matches only a host spelled so" +
               hint);
      return true;
    }
    const LookAlike lookAlike = FindLookAlike(token);
    if (lookAlike.description.empty()) return false;
    Warn(rules::kLookAlikeCharacter, &entry, path,
         what + " holds " + lookAlike.description +
             ", which looks like an ASCII character and is not: it matches no host that '" +
             ShowName(lookAlike.looksLike) + "' matches");
    return true;
  }

  // The tokens that would match in the declared contexts, for suggestions:
  // the declared values, 'all' and the wildcards of the declared families.
  std::vector<std::string> ValidTokens(ostra::ConditionList kind) const {
    std::vector<std::string> valid = probes_->ValuesOf(kind);
    valid.emplace_back(names::kAllToken);
    if (kind == ostra::ConditionList::kPlatform) {
      for (const names::PlatformFamily& family : names::kPlatformFamilies) {
        if (std::any_of(valid.begin(), valid.end(), [&](const std::string& v) {
              return v.find(family.letters) != std::string::npos;
            })) {
          valid.emplace_back(family.wildcard);
        }
      }
    }
    return valid;
  }

  void LintDeclaredToken(const ptree& entry, const std::string& path,
                         const ostra::ConditionOutcome& condition, const std::string& token) {
    if (probes_->MatchesSomeValue(condition.list, token)) return;
    const std::string& attribute = condition.attribute;
    const std::vector<std::string>& values = probes_->ValuesOf(condition.list);
    std::string declared;
    for (const std::string& value : values) {
      declared += (declared.empty() ? "" : ", ") + ShowName(value);
    }
    std::string message = attribute + " token " + Quoted(token) + " matches none of the declared " +
                          attribute + "s (" + declared + ")";
    message += SuggestToken(condition.list, token);
    Warn(rules::kUnknownToken, &entry, path, message);
  }

  std::string SuggestToken(ostra::ConditionList kind, const std::string& token) {
    if (token.find_first_of(kMistakenSeparators) != std::string::npos) {
      std::vector<std::string> parts;
      ostra::SplitTokens(token, parts, kMistakenSeparators);
      const bool allMatch =
          !parts.empty() && std::all_of(parts.begin(), parts.end(), [&](const std::string& part) {
            return probes_->MatchesSomeValue(kind, part);
          });
      std::string joined;
      for (const std::string& part : parts) joined += (joined.empty() ? "" : ", ") + ShowName(part);
      return std::string("; tokens are separated by commas or blanks") +
             (allMatch ? ": did you mean '" + joined + "'?" : "");
    }
    const std::string nearest = NearestName(token, ValidTokens(kind));
    return nearest.empty() ? "" : "; did you mean " + Quoted(nearest) + "?";
  }

  // The features that are off in every declared context; of a chain of
  // such features only the outermost, since the ones inside it are off
  // because it is.
  void LintOffEverywhere() {
    const std::size_t declaredCount = probes_->DeclaredCount();
    std::unordered_set<std::string> onSomewhere;
    ClassAnswers answers(document_);
    answers.Answer(probes_->representatives());
    const std::vector<std::string>& paths = answers.declaredPaths();
    for (std::size_t row = 0; row < paths.size(); ++row) {
      for (std::size_t cls = 0; cls < answers.classCount(); ++cls) {
        if (answers.IsEnabled(row, cls)) {
          onSomewhere.insert(paths[row]);
          break;
        }
      }
    }
    for (const std::string& path : paths) {
      if (onSomewhere.count(path) != 0) continue;
      const ostra::FeatureLoadRecord& record = *records_.RecordsOf(path).front();
      const ostra::FeatureLoadRecord* parent = records_.Parent(record);
      if (parent != nullptr && onSomewhere.count(parent->path) == 0) continue;
      Warn(rules::kOffEverywhere, record.element, path,
           "the feature is off in every declared context (" + std::to_string(declaredCount) +
               (declaredCount == 1 ? " context)" : " contexts)"));
    }
  }

  const Document& document_;
  const LoadRecords& records_;
  std::unique_ptr<ContextProbes> probes_;
  HostProbes hosts_;
  std::vector<Finding> findings_;
  // The element whose children LintChildren looks at.
  const ptree* parent_ = nullptr;
};

}  // namespace

std::vector<Finding> EndTagFindings(const std::vector<TagMismatch>& mismatches) {
  std::vector<Finding> findings;
  for (const TagMismatch& mismatch : mismatches) {
    const std::string end = "</" + ShowName(mismatch.endName) + ">";
    const std::string open = "<" + ShowName(mismatch.openName) + ">";
    if (mismatch.openLacksSlash) {
      findings.push_back(
          {mismatch.openTag, rules::kEndTagMismatch, "",
           "this " + open + " is never closed: the end tag " + end + " at line " +
               std::to_string(mismatch.endTag.line) +
               " closes it instead, and everything after it nests one level deeper than it "
               "reads; did you mean <" +
               ShowName(mismatch.openName) + " .../>?"});
      findings.back().fix = {Fix::Kind::kCloseTag, mismatch.openName, ""};
    } else {
      findings.push_back({mismatch.endTag, rules::kEndTagMismatch, "",
                          "the end tag " + end + " closes " + open + " (line " +
                              std::to_string(mismatch.openTag.line) +
                              "): the library's reader lets it pass, other XML tools refuse "
                              "the document"});
    }
  }
  return findings;
}

bool LooksTrue(const std::string& enabledValue) {
  const std::string value = Trimmed(enabledValue);
  if (value.empty()) return false;
  if (std::all_of(value.begin(), value.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    return value.find_first_not_of('0') != std::string::npos;
  }
  for (const char* yes : {"true", "yes", "on", "y", "t", "enable", "enabled"}) {
    if (boost::algorithm::iequals(value, yes)) return true;
  }
  return false;
}

std::vector<Finding> LintDocument(const Document& document, const LoadRecords& records,
                                  const LintSettings& settings) {
  return Linter(document, records, settings).Run();
}

}  // namespace ostra_features
