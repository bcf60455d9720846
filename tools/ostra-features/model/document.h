// A configuration document as the tool holds it: where it came from, its
// bytes, read once, the configuration tree the library's reader made of
// them, and what the library's loading walk decided for each of its feature
// elements.

#ifndef OSTRA_TOOLS_OSTRA_FEATURES_MODEL_DOCUMENT_H_
#define OSTRA_TOOLS_OSTRA_FEATURES_MODEL_DOCUMENT_H_

#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <boost/property_tree/ptree.hpp>

#include "cli/arguments.h"
#include "config/document_names.h"
#include "config/load_observer.h"
#include "model/line_map.h"

namespace ostra {
class FeatureManagerImpl;
}  // namespace ostra

namespace ostra_features {

// The reader rejected the document: its own message, line and column (0
// when it names none), and the text it rejected.
struct DocumentRejected {
  std::string source;
  std::string message;
  unsigned long line = 0;
  std::string text;
  unsigned long column = 0;
};

// A feature element that the walk skipped for want of a name.
struct UnnamedFeature {
  const boost::property_tree::ptree* element = nullptr;
  std::string pathPrefix;  // the enclosing path followed by '/', or empty
};

// What the walk passed over in one element, as it reported it.
struct ElementEvents {
  const boost::property_tree::ptree* element = nullptr;
  ostra::ElementRole role = ostra::ElementRole::kDocument;
  // The feature the element belongs to (its own path for a named feature
  // element); empty at the top level.
  std::string path;
  std::vector<ostra::SkippedAttribute> attributes;
  std::vector<ostra::SkippedElement> children;  // text included
  bool unnamedProperty = false;
};

// A property the walk read into a feature's list.
struct ReadProperty {
  const boost::property_tree::ptree* element = nullptr;
  std::string path;                   // the feature's
  const std::string* name = nullptr;  // points into the tree
};

// Every decision the loading walk reported, in visiting order. The records
// point into the configuration tree, which must outlive them. Every look-up
// takes constant time, so a tool that asks once per element stays linear.
class LoadRecords : public ostra::LoadObserver {
 public:
  void OnFeature(const ostra::FeatureLoadRecord& record) override;
  void OnUnnamedFeature(const boost::property_tree::ptree& element,
                        const std::string& pathPrefix) override;
  void OnSkipped(const ostra::SkippedElement& skipped) override;
  void OnSkippedAttribute(const ostra::SkippedAttribute& skipped) override;
  void OnConfigEntry(const ostra::ConfigEntryRecord& entry) override;
  void OnProperty(const ostra::PropertyRecord& property) override;

  // The properties the walk read, in document order.
  const std::vector<ReadProperty>& properties() const { return properties_; }

  const std::deque<ostra::FeatureLoadRecord>& records() const { return records_; }

  // The distinct feature paths in the order the walk first reached them,
  // which is document order.
  std::vector<std::string> DeclaredPaths() const;
  // The record of a feature element, or null when the walk did not reach it.
  const ostra::FeatureLoadRecord* Find(const boost::property_tree::ptree* element) const;
  const UnnamedFeature* FindUnnamed(const boost::property_tree::ptree* element) const;
  // Every element the walk reported something of (a named or nameless
  // feature element, or an element with skipped content), in the order it
  // first did. Config entries come with their feature's EntriesOf instead.
  const std::deque<ElementEvents>& elements() const { return elements_; }
  // What the walk passed over in `element`; null when nothing.
  const ElementEvents* EventsOf(const boost::property_tree::ptree* element) const;
  // The config entries of a named feature element, in document order.
  const std::vector<const ostra::ConfigEntryRecord*>& EntriesOf(
      const boost::property_tree::ptree* feature) const;
  // The skipped children of the document level, top-level elements.
  std::size_t SkippedTopLevel() const { return skippedTopLevel_; }
  // Every record of `path`, in visiting order; the first one's state is the
  // stored one. Empty when the document does not declare `path`.
  const std::vector<const ostra::FeatureLoadRecord*>& RecordsOf(const std::string& path) const;
  // The record of the feature element that encloses `record`'s, or null at
  // the top level.
  const ostra::FeatureLoadRecord* Parent(const ostra::FeatureLoadRecord& record) const;

  // Gives the records what a load of the same tree under `matcher`'s
  // context gives, as if they had come from it: each entry's and each
  // condition's result from the library's entry test, once for each
  // distinct list of conditions the entries hold, and each record's
  // matched entry and states by the walk's rules from those results. Only
  // the results change, never what is recorded, so one load's records
  // serve every context in turn; `matcher` need hold no features. Only
  // the records numbered in `records` (ascending indexes into records(),
  // as RecordsAlong gives them) and their entries are answered so; the
  // rest keep what they had.
  void AnswerAs(const ostra::FeatureManagerImpl& matcher, const std::vector<std::size_t>& records);
  // The indexes into records() of every record of `paths` and of the paths
  // that enclose them, ascending: all an explanation of those paths reads,
  // each with the records its states follow from.
  std::vector<std::size_t> RecordsAlong(const std::vector<std::string>& paths) const;

 private:
  // Numbers entries_ by their lists of conditions (entryKinds_), keeping
  // one entry of each (kindEntries_), and finds each record's entries
  // (recordEntries_).
  void NumberEntryKinds();

  // A deque keeps each record where it is, so the keys of byPath_ can view
  // the records' own paths.
  std::deque<ostra::FeatureLoadRecord> records_;
  std::vector<std::size_t> parents_;  // index into records_, or kNoParent
  std::unordered_map<const boost::property_tree::ptree*, std::size_t> byElement_;
  std::unordered_map<std::string_view, std::vector<const ostra::FeatureLoadRecord*>> byPath_;
  std::unordered_map<const boost::property_tree::ptree*, UnnamedFeature> unnamed_;
  ElementEvents& EventsFor(const boost::property_tree::ptree* element, ostra::ElementRole role);
  std::deque<ElementEvents> elements_;
  std::unordered_map<const boost::property_tree::ptree*, std::size_t> eventsByElement_;
  std::deque<ostra::ConfigEntryRecord> entries_;
  std::vector<std::size_t> entryKinds_;
  std::vector<const ostra::ConfigEntryRecord*> kindEntries_;
  std::vector<std::vector<std::size_t>> recordEntries_;  // indexes into entries_
  std::vector<ReadProperty> properties_;
  std::unordered_map<const boost::property_tree::ptree*,
                     std::vector<const ostra::ConfigEntryRecord*>>
      entriesByFeature_;
  // The path of the feature whose content the walk reports now.
  std::string currentPath_;
  std::size_t skippedTopLevel_ = 0;
};

class Document {
 public:
  // Reads CONFIG once, whole: a file path (any kind of file: a pipe, a
  // FIFO or /dev/stdin gives what a regular file with the same bytes
  // gives), or "-" for standard input. Throws UsageError for an empty
  // CONFIG, InputError when it cannot be read, and DocumentRejected when
  // the library's reader rejects it.
  static std::unique_ptr<Document> Load(const std::string& config);

  // A document from text already in memory, read as a file named `source`
  // would be. Throws DocumentRejected as Load does.
  static std::unique_ptr<Document> FromText(std::string text, const std::string& source);

  // The name to show in messages: the path, or "<stdin>".
  const std::string& source() const { return source_; }
  const std::string& text() const { return text_; }
  // True when a host would pass no configuration at all: standard input
  // that holds nothing, which the library's stream form takes as none.
  bool noConfiguration() const { return noConfiguration_; }
  const boost::property_tree::ptree& tree() const { return tree_; }
  // Where each element starts; found on first use.
  const LineMap& lines() const;
  unsigned LineOf(const boost::property_tree::ptree* element) const {
    return lines().LineOf(element);
  }
  // " at line N" for where `element` starts, or empty when that is not
  // known: the place a message gives.
  std::string AtLine(const boost::property_tree::ptree* element) const {
    const unsigned line = LineOf(element);
    return line == 0 ? std::string() : " at line " + std::to_string(line);
  }

  // The manager a host gets for this document and `context`, built by the
  // library's own loading walk from this document's tree (or, for no
  // configuration, from an empty stream), with `observer` hearing every
  // decision; the records stay valid as long as this document.
  std::unique_ptr<ostra::FeatureManagerImpl> BuildManager(
      const HostContext& context, ostra::LoadObserver* observer = nullptr) const;

 private:
  Document() = default;
  static std::unique_ptr<Document> Parse(std::string text, const std::string& source,
                                         bool noConfiguration);

  std::string source_;
  bool noConfiguration_ = false;
  std::string text_;
  boost::property_tree::ptree tree_;
  mutable std::unique_ptr<LineMap> lines_;
};

// The element name of an element of `role`, as the walk's shapes read it:
// "Features", "Feature", ...; "Enable" for a config entry, whose kind its
// record names; empty for the document level.
std::string ElementNameOf(ostra::ElementRole role);

// Every element name the walk reads somewhere, in the format's order.
const std::vector<std::string>& ReadElementNames();

// Where the walk reads an element named `element`, as a sentence from the
// document's shape: "a Property belongs inside a Properties element", "Enable
// and Disable entries belong inside a Configs element". Names read in the
// same places are told together. Empty for a name the walk never reads.
std::string PlacementOf(const std::string& element);

// "on" or "off".
const char* OnOff(bool enabled);

// The attributes of `element` (its "<xmlattr>" child, which the reader
// makes its first), the same the loading walk fetches; empty when it has
// none.
const boost::property_tree::ptree& AttributesOf(const boost::property_tree::ptree& element);

}  // namespace ostra_features

#endif  // OSTRA_TOOLS_OSTRA_FEATURES_MODEL_DOCUMENT_H_
