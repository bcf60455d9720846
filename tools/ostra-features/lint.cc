/*
 * Checks a loaded feature document for markup that is ignored or can have no effect, and turns
 * each finding into a warning with a line, a feature path and a message. LintDocument builds one
 * Linter, whose Run walks the tree downwards: a feature list leads to its features, and these to
 * their Configs, Properties and nested feature lists. What the loader decided about a feature is
 * looked up in LoadRecords by the address of its tree element, so the records must come from the
 * very tree that the document holds. Warnings gather in one shared vector, in the order of the
 * walk.
 */
#include "lint.h"

#include <algorithm>
#include <map>
#include <sstream>

#include <boost/algorithm/string/predicate.hpp>

#include "config/document_names.h"
#include "state/split_tokens.h"

namespace ostra_features {
namespace {

using boost::property_tree::ptree;
namespace names = ostra::names;

// WarnIgnoredChild tests these names exactly first, to say where the element belongs, then without
// regard to case, to suggest a spelling. A name added here needs its own branch in Placement,
// whose last return takes whatever is left over.
const std::vector<std::string> kKnownElements = {
    names::kFeatures, names::kFeature,    names::kConfigs, names::kEnable,
    names::kDisable,  names::kProperties, names::kProperty};

// Where a known element has to stand to be read.
std::string Placement(const std::string& element) {
  if (element == names::kFeature) return "a Feature belongs inside a Features element";
  if (element == names::kProperty) return "a Property belongs inside a Properties element";
  if (element == names::kEnable || element == names::kDisable) {
    return "Enable and Disable entries belong inside a Configs element";
  }
  if (element == names::kFeatures) {
    return "a Features element belongs at the top level or directly inside a Feature";
  }
  // Reached for Configs and Properties, the two names of kKnownElements without a branch above;
  // the caller passes no name from outside that list.
  return "Configs and Properties belong directly inside a Feature";
}

// " (did you mean 'X'?)" for a name that differs from a candidate only in
// letter case, else empty.
std::string CaseHint(const std::string& name, const std::vector<std::string>& candidates) {
  for (const std::string& candidate : candidates) {
    // The exact spelling is passed over, so a correct name that merely stands in the wrong place
    // gets no hint: 'feature' against 'Feature' gives one, 'Feature' against itself does not.
    if (name != candidate && boost::algorithm::iequals(name, candidate)) {
      return " (did you mean '" + candidate + "'?)";
    }
  }
  return "";
}

std::string Quoted(const std::string& text) { return "'" + text + "'"; }

bool IsText(const std::string& key) { return key == "<xmltext>"; }
bool IsAttributes(const std::string& key) { return key == names::kAttributes; }

// Lazily answers whether a platform token can match any host at all, by
// asking the library's own matcher with the most favourable platform: the
// token itself. A token that does not match a host whose platform is
// spelled exactly like it matches no host.
class PlatformProbe {
 public:
  // Builds a manager over an empty stream with the token as its platform, asks it once and keeps
  // the answer, so a token used in many entries costs one probe.
  bool CanEverMatch(const std::string& token) {
    const auto known = answers_.find(token);
    if (known != answers_.end()) return known->second;
    std::istringstream noDocument;
    const ostra::FeatureManagerImpl probe(noDocument, token, "", "", 0);
    return answers_[token] = probe.PlatformTokenMatches(token);
  }

 private:
  std::map<std::string, bool> answers_;
};

// Holds references to the document and the records, so both must outlive it.
class Linter {
 public:
  Linter(const Document& document, const LoadRecords& records)
      : document_(document), records_(records) {}

  // Moves the collected warnings out, so call it once for each Linter.
  std::vector<Warning> Run() {
    LintTopLevel(document_.tree());
    return std::move(warnings_);
  }

 private:
  void Warn(const ptree* element, const std::string& path, const std::string& message) {
    warnings_.push_back({element != nullptr ? document_.LineOf(element) : 0, path, message});
  }

  void LintTopLevel(const ptree& tree) {
    if (tree.empty()) {
      Warn(nullptr, "", "the document has no elements, so it declares no features");
      return;
    }
    const ptree* features = nullptr;
    for (const ptree::value_type& child : tree) {
      // The null test keeps the first match; without it a later Features element would replace it
      // and the ignored one would be walked.
      if (child.first == names::kFeatures && features == nullptr) features = &child.second;
    }
    if (features == nullptr) {
      // The empty tree has already returned, so front() is valid here. One warning on the first
      // root is enough, as there is no feature list to walk.
      const ptree::value_type& root = tree.front();
      Warn(&root.second, "",
           "the root element is " + Quoted(root.first) + ", not 'Features'" +
               CaseHint(root.first, {names::kFeatures}) +
               ": only a top-level Features element is read, so the document declares no "
               "features");
      return;
    }
    for (const ptree::value_type& child : tree) {
      // Compares addresses, not names, because a repeated Features element has the same name and
      // must fall through to the next branch.
      if (&child.second == features) {
        LintFeatureList(child.second, "");
      } else if (child.first == names::kFeatures) {
        Warn(&child.second, "",
             "a second top-level Features element is ignored with everything in it");
      } else {
        Warn(&child.second, "", "top-level element " + Quoted(child.first) + " is ignored");
      }
    }
  }

  // Attributes and text of an element that reads neither.
  void LintBareContainer(const ptree& element, const std::string& elementName,
                         const std::string& path) {
    // Text is left to LintContainer, which meets it among the children.
    for (const ptree::value_type& attribute : ostra::FirstChild(element, names::kAttributes)) {
      Warn(&element, path,
           "attribute " + Quoted(attribute.first) + " on " + elementName + " is ignored");
    }
  }

  void WarnText(const ptree& element, const std::string& elementName, const std::string& path,
                const std::string& advice) {
    // The advice is appended as it stands, so it is either empty or brings its own leading colon.
    Warn(&element, path, "text inside " + elementName + " is ignored" + advice);
  }

  void WarnIgnoredChild(const ptree& child, const std::string& childName,
                        const std::string& container, const std::string& path,
                        const std::vector<std::string>& expected) {
    std::string message = "element " + Quoted(childName) + " inside " + container + " is ignored";
    // Hints go from the nearest to the widest. 'property' inside Properties is a case slip of an
    // expected name; 'Feature' inside Configs is a known name in the wrong place and gets
    // Placement; 'feature' inside Configs is neither and gets its spelling from the full list.
    // Other names are reported without a hint.
    const std::string hint = CaseHint(childName, expected);
    if (!hint.empty()) {
      message += hint;
    } else if (std::count(kKnownElements.begin(), kKnownElements.end(), childName) != 0) {
      message += ": " + Placement(childName);
    } else {
      message += CaseHint(childName, kKnownElements);
    }
    Warn(&child, path, message);
  }

  // Attributes other than `known`, and known ones given more than once.
  void LintAttributes(const ptree& element, const std::string& elementName, const std::string& path,
                      const std::vector<std::string>& known) {
    // Counts known attributes only. The test for exactly 2 below means that a name given three
    // times draws one warning, not two.
    std::map<std::string, int> seen;
    for (const ptree::value_type& attribute : ostra::FirstChild(element, names::kAttributes)) {
      if (std::count(known.begin(), known.end(), attribute.first) == 0) {
        Warn(&element, path,
             "attribute " + Quoted(attribute.first) + " on " + elementName + " is ignored" +
                 CaseHint(attribute.first, known));
      } else if (++seen[attribute.first] == 2) {
        Warn(&element, path,
             "attribute " + Quoted(attribute.first) + " is given more than once on " + elementName +
                 "; only the last one counts");
      }
    }
  }

  // The children of a container element that reads no attributes: each one
  // named in `expected` goes to `lintChild(name, element)`; text and every
  // other element draw a warning.
  template <class LintChild>
  void LintContainer(const ptree& container, const std::string& containerName,
                     const std::string& path, const std::vector<std::string>& expected,
                     LintChild&& lintChild) {
    LintBareContainer(container, containerName, path);
    for (const ptree::value_type& child : container) {
      // Attributes sit among the children under a key of their own and were dealt with above;
      // without this skip they would be reported as an ignored element.
      if (IsAttributes(child.first)) continue;
      if (std::count(expected.begin(), expected.end(), child.first) != 0) {
        lintChild(child.first, child.second);
      } else if (IsText(child.first)) {
        WarnText(container, containerName, path, "");
      } else {
        WarnIgnoredChild(child.second, child.first, containerName, path, expected);
      }
    }
  }

  // ownerPath is empty for the top-level list and the enclosing feature's path for a nested one.
  // LintFeature uses it for a feature that has no path of its own.
  void LintFeatureList(const ptree& list, const std::string& ownerPath) {
    LintContainer(
        list, "Features", ownerPath, {names::kFeature},
        [&](const std::string&, const ptree& feature) { LintFeature(feature, ownerPath); });
  }

  void LintFeature(const ptree& element, const std::string& ownerPath) {
    const ostra::FeatureLoadRecord* record = records_.Find(&element);
    if (record == nullptr) {
      // An unnamed feature is reported under its owner's path and its children are not visited,
      // since they are skipped with it. An element found by neither lookup draws no warning.
      if (records_.FindUnnamed(&element) != nullptr) {
        LintAttributes(element, "Feature", ownerPath, {names::kName, names::kEnabled});
        Warn(&element, ownerPath, "a Feature without a name is skipped with everything inside it");
      }
      return;
    }
    const std::string& path = record->path;
    LintAttributes(element, "Feature", path, {names::kName, names::kEnabled});
    LintEnabledValue(*record);
    // The walk goes on after this warning, because the properties of a repeated declaration still
    // join the path's list and deserve the same checks.
    if (!record->stored) LintRepeatedPath(*record);

    // Local to this call, so a nested feature starts with its own three flags and may have its own
    // Configs, Properties and Features.
    bool seenConfigs = false;
    bool seenProperties = false;
    bool seenFeatures = false;
    for (const ptree::value_type& child : element) {
      const std::string& key = child.first;
      if (IsAttributes(key)) continue;
      if (key == names::kConfigs) {
        // On true the element is skipped whole: its contents are ignored, so warnings about them
        // would only be noise.
        if (SecondOf(seenConfigs, child.second, "Configs", path)) continue;
        LintConfigs(child.second, *record);
      } else if (key == names::kProperties) {
        if (SecondOf(seenProperties, child.second, "Properties", path)) continue;
        LintProperties(child.second, path);
      } else if (key == names::kFeatures) {
        if (SecondOf(seenFeatures, child.second, "Features", path)) continue;
        LintFeatureList(child.second, path);
      } else if (IsText(key)) {
        WarnText(element, "Feature", path, "");
      } else {
        WarnIgnoredChild(child.second, key, "Feature", path,
                         {names::kConfigs, names::kProperties, names::kFeatures});
      }
    }
  }

  // Marks the first child of a kind as seen; warns of and reports later ones.
  bool SecondOf(bool& seen, const ptree& child, const std::string& name, const std::string& path) {
    if (!seen) {
      seen = true;
      return false;
    }
    Warn(&child, path,
         "a second " + name +
             " element in one Feature is ignored with everything in it; only the first counts");
    return true;
  }

  // Warns when the mark is unset although the value reads like a yes: enabled="true" is reported,
  // enabled="0" is not. The null test has to come before the value is dereferenced.
  void LintEnabledValue(const ostra::FeatureLoadRecord& record) {
    if (record.enabledMark || record.enabledValue == nullptr) return;
    if (!LooksTrue(*record.enabledValue)) return;
    Warn(record.element, record.path,
         "enabled=\"" + *record.enabledValue +
             "\" is not \"1\", so the feature is off unless an Enable entry matches");
  }

  void LintRepeatedPath(const ostra::FeatureLoadRecord& record) {
    const std::vector<const ostra::FeatureLoadRecord*>& all = records_.RecordsOf(record.path);
    // front() needs at least one record for the path; the caller provides for that by passing a
    // record that came from records_ itself.
    const ostra::FeatureLoadRecord& first = *all.front();
    std::string message = "the path " + Quoted(record.path) + " is declared again";
    const unsigned firstLine = document_.LineOf(first.element);
    if (firstLine != 0) message += " (first at line " + std::to_string(firstLine) + ")";
    message += ": the state decided here (" + std::string(OnOff(record.state)) +
               ") is ignored and the first one (" + OnOff(first.state) +
               ") stays; properties given here are added to the path's list";
    Warn(record.element, record.path, message);
  }

  void LintConfigs(const ptree& configs, const ostra::FeatureLoadRecord& record) {
    LintContainer(
        configs, "Configs", record.path, {names::kEnable, names::kDisable},
        [&](const std::string& kind, const ptree& entry) { LintConfigEntry(entry, kind, record); });
  }

  void LintConfigEntry(const ptree& entry, const std::string& kind,
                       const ostra::FeatureLoadRecord& record) {
    const std::string& path = record.path;
    // True for a Disable entry when the mark is set and for an Enable entry when it is not. With
    // the mark set, an Enable entry gives false == true, so it is not consulted. Such an entry is
    // still checked below.
    const bool consulted = (kind == names::kDisable) == record.enabledMark;
    if (!consulted && record.enabledMark) {
      Warn(&entry, path,
           "this Enable entry is never consulted: with enabled=\"1\" only Disable entries are");
    } else if (!consulted) {
      const std::string why = record.enabledValue == nullptr
                                  ? "the feature has no enabled attribute"
                                  : "enabled=\"" + *record.enabledValue + "\" is not \"1\"";
      Warn(&entry, path,
           "this Disable entry is never consulted: " + why + ", so only Enable entries are");
    }
    LintAttributes(entry, kind, path, {names::kPlatform, names::kLanguage, names::kLicensing});
    // Passes on every attribute, repeated ones included, so each value given is checked, not just
    // the last.
    for (const ptree::value_type& attribute : ostra::FirstChild(entry, names::kAttributes)) {
      LintCondition(entry, kind, path, attribute.first, attribute.second.data());
    }
    for (const ptree::value_type& child : entry) {
      if (IsAttributes(child.first)) continue;
      if (IsText(child.first)) {
        WarnText(entry, kind, path,
                 ": conditions are the platform, language and licensing attributes");
      } else {
        Warn(&child.second, path,
             "element " + Quoted(child.first) + " inside " + kind +
                 " is ignored: conditions are attributes of the entry");
      }
    }
  }

  void LintCondition(const ptree& entry, const std::string& kind, const std::string& path,
                     const std::string& attribute, const std::string& value) {
    if (attribute != names::kPlatform && attribute != names::kLanguage &&
        attribute != names::kLicensing) {
      // Unknown attributes end here without a warning, as LintAttributes has already given one.
      return;
    }
    std::vector<std::string> tokens;
    ostra::SplitTokens(value, tokens, names::kListSeparators);
    if (tokens.empty()) {
      Warn(&entry, path,
           attribute + "=\"" + value + "\" lists no value, so this " + kind +
               " entry can never match");
      return;
    }
    // Language and licensing are checked only for an empty list; their tokens are not judged.
    if (attribute != names::kPlatform) return;
    for (const std::string& token : tokens) {
      if (platforms_.CanEverMatch(token)) continue;
      Warn(&entry, path,
           "platform token " + Quoted(token) +
               " can never match a platform: only 'all' and tokens holding a lower-case "
               "'win' or 'mac' can");
    }
  }

  void LintProperties(const ptree& properties, const std::string& path) {
    LintContainer(properties, "Properties", path, {names::kProperty},
                  [&](const std::string&, const ptree& property) { LintProperty(property, path); });
  }

  void LintProperty(const ptree& property, const std::string& path) {
    LintAttributes(property, "Property", path, {names::kName, names::kValue});
    bool named = false;
    for (const ptree::value_type& attribute : ostra::FirstChild(property, names::kAttributes)) {
      // Each name attribute overwrites the result, so the last one decides, in line with the rule
      // in LintAttributes: name="a" followed by name="" counts as unnamed.
      if (attribute.first == names::kName) named = !attribute.second.data().empty();
    }
    if (!named) Warn(&property, path, "a Property without a name is ignored");
    for (const ptree::value_type& child : property) {
      if (IsAttributes(child.first)) continue;
      if (IsText(child.first)) {
        WarnText(property, "Property", path, ": the value goes in the value attribute");
      } else {
        Warn(&child.second, path, "element " + Quoted(child.first) + " inside Property is ignored");
      }
    }
  }

  const Document& document_;
  const LoadRecords& records_;
  // Lives as long as the Linter, so its cached answers serve all entries of the document.
  PlatformProbe platforms_;
  std::vector<Warning> warnings_;
};

std::string Trimmed(const std::string& text) {
  const char* blanks = " \t\r\n";
  const std::size_t begin = text.find_first_not_of(blanks);
  // Text of blanks alone has to leave here: substr throws when its start is npos.
  if (begin == std::string::npos) return "";
  // For " yes\n" the first non-blank is at 1 and the last at 3, so the length is 3 - 1 + 1 = 3,
  // which gives "yes".
  return text.substr(begin, text.find_last_not_of(blanks) - begin + 1);
}

}  // namespace

// Tells whether a value reads like a yes to a person, not whether the loader accepts it: "1"
// passes too, and LintEnabledValue sorts that out by the mark before it asks.
bool LooksTrue(const std::string& enabledValue) {
  const std::string value = Trimmed(enabledValue);
  if (value.empty()) return false;
  if (std::all_of(value.begin(), value.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    // Looks for a digit other than 0 instead of converting, so a long number cannot overflow: "01"
    // is true, "00" is false.
    return value.find_first_not_of('0') != std::string::npos;
  }
  for (const char* yes : {"true", "yes", "on", "y", "t", "enable", "enabled"}) {
    if (boost::algorithm::iequals(value, yes)) return true;
  }
  return false;
}

// Uses a fresh Linter for each call, so no warnings or cached answers carry over from one document
// to the next.
std::vector<Warning> LintDocument(const Document& document, const LoadRecords& records) {
  return Linter(document, records).Run();
}

}  // namespace ostra_features
