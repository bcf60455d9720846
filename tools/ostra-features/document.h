// A configuration document as the tool holds it: where it came from, its
// text, the configuration tree the library's reader made of it, and what
// the library's loading walk decided for each of its feature elements.

#ifndef OSTRA_TOOLS_OSTRA_FEATURES_DOCUMENT_H_
#define OSTRA_TOOLS_OSTRA_FEATURES_DOCUMENT_H_

#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include <boost/property_tree/ptree.hpp>

#include "arguments.h"
#include "config/load_observer.h"
#include "line_map.h"
#include "state/feature_manager_impl.h"

namespace ostra_features {

// The reader rejected the document: its own message and line (0 when it
// names none).
struct DocumentRejected {
  std::string source;
  std::string message;
  unsigned long line = 0;
};

// A feature element that the walk skipped for want of a name.
struct UnnamedFeature {
  const boost::property_tree::ptree* element = nullptr;
  std::string pathPrefix;  // the enclosing path followed by '/', or empty
};

// Every decision the loading walk reported, in visiting order. The records
// point into the configuration tree, which must outlive them.
class LoadRecords : public ostra::LoadObserver {
 public:
  void OnFeature(const ostra::FeatureLoadRecord& record) override;
  void OnUnnamedFeature(const boost::property_tree::ptree& element,
                        const std::string& pathPrefix) override;

  const std::vector<ostra::FeatureLoadRecord>& records() const { return records_; }
  const std::vector<UnnamedFeature>& unnamed() const { return unnamed_; }

  // The distinct feature paths in the order the walk first reached them,
  // which is document order.
  std::vector<std::string> DeclaredPaths() const;
  // The record of a feature element, or null when the walk did not reach it.
  const ostra::FeatureLoadRecord* Find(const boost::property_tree::ptree* element) const;
  const UnnamedFeature* FindUnnamed(const boost::property_tree::ptree* element) const;
  // Every record of `path`, in visiting order; the first one's state is the
  // stored one.
  std::vector<const ostra::FeatureLoadRecord*> RecordsOf(const std::string& path) const;
  // The record of the feature element that encloses `record`'s, or null at
  // the top level.
  const ostra::FeatureLoadRecord* Parent(const ostra::FeatureLoadRecord& record) const;

 private:
  // An enclosing record that may still have nested features to come, with
  // the elements that can be nested in it.
  struct OpenRecord {
    std::size_t index;
    std::unordered_set<const boost::property_tree::ptree*> grandchildren;
  };

  std::vector<ostra::FeatureLoadRecord> records_;
  std::vector<std::size_t> parents_;  // index into records_, or npos
  std::vector<OpenRecord> open_;      // the chain of enclosing records
  std::unordered_map<const boost::property_tree::ptree*, std::size_t> byElement_;
  std::vector<UnnamedFeature> unnamed_;
};

class Document {
 public:
  // Reads CONFIG: a file path, "-" for standard input, or "" for no
  // configuration at all. Throws DocumentRejected when the library's reader
  // rejects it.
  static std::unique_ptr<Document> Load(const std::string& config);

  // The name to show in messages: the path, or "<stdin>".
  const std::string& source() const { return source_; }
  // True when InitFeatureManager will see no configuration at all.
  bool noConfiguration() const { return noConfiguration_; }
  const boost::property_tree::ptree& tree() const { return tree_; }
  const LineMap& lines() const { return lines_; }
  unsigned LineOf(const boost::property_tree::ptree* element) const {
    return lines_.LineOf(element);
  }

  // InitFeatureManager with this document and `context`, in the form a
  // host would use: the path form for a file, the stream form otherwise.
  int InitFeatureManager(const HostContext& context) const;

  // A manager built the same way as InitFeatureManager builds it, for the
  // explanations that only the internals give.
  std::unique_ptr<ostra::FeatureManagerImpl> BuildManager(const HostContext& context) const;

  // A manager built from this document's tree, with `records` hearing every
  // decision; the records stay valid as long as this document.
  std::unique_ptr<ostra::FeatureManagerImpl> BuildObservedManager(const HostContext& context,
                                                                  LoadRecords& records) const;

 private:
  Document() = default;

  std::string source_;
  bool fromStdin_ = false;
  bool noConfiguration_ = false;
  std::string path_;
  std::string text_;
  boost::property_tree::ptree tree_;
  LineMap lines_;
};

// "on" or "off".
const char* OnOff(bool enabled);

}  // namespace ostra_features

#endif  // OSTRA_TOOLS_OSTRA_FEATURES_DOCUMENT_H_
