/*
 * Turns a CONFIG argument into source text, a parsed tree and a line map, builds the library's
 * managers for it, and records what the loading walk reports. Load fills a Document once; managers
 * built later are given the kept text or the path again, except in BuildObservedManager, which
 * passes the held tree so that the reported element pointers lead back into it. During that walk
 * OnFeature and OnUnnamedFeature append to LoadRecords, and the lookups answer from what has been
 * reported by then.
 */
#include "document.h"

#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>

#include "config/configuration_reader.h"
#include "ostra/feature_manager.h"

namespace ostra_features {
namespace {

using boost::property_tree::ptree;

// The largest size_t value, which no index into records_ can reach, marks a record without an
// enclosing feature.
constexpr std::size_t kNoParent = static_cast<std::size_t>(-1);

// The children of `outer`'s children: where the feature elements nested in
// `outer` (inside its "Features" list) can stand.
std::unordered_set<const ptree*> Grandchildren(const ptree& outer) {
  // Only addresses are kept, so the set holds good while the tree stays unchanged.
  std::unordered_set<const ptree*> found;
  for (const ptree::value_type& child : outer) {
    for (const ptree::value_type& grandchild : child.second) found.insert(&grandchild.second);
  }
  return found;
}

std::string ReadAll(std::istream& in) {
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

// For A holding B, followed by a sibling C: B is found among A's grandchildren and gets parent 0;
// for C both B and A are popped, so C gets kNoParent.
void LoadRecords::OnFeature(const ostra::FeatureLoadRecord& record) {
  // The walk is depth first, so the enclosing element is on the chain of
  // open records; everything after it on the chain is finished.
  while (!open_.empty() && open_.back().grandchildren.count(record.element) == 0) {
    open_.pop_back();
  }
  parents_.push_back(open_.empty() ? kNoParent : open_.back().index);
  // records_.size() is the index this record is about to get, so the append to records_ must stay
  // last. Indices are kept because growth of the vector can move the records.
  open_.push_back({records_.size(), Grandchildren(*record.element)});
  byElement_.emplace(record.element, records_.size());
  records_.push_back(record);
}

void LoadRecords::OnUnnamedFeature(const ptree& element, const std::string& pathPrefix) {
  unnamed_.push_back({&element, pathPrefix});
}

std::vector<std::string> LoadRecords::DeclaredPaths() const {
  std::vector<std::string> paths;
  for (const ostra::FeatureLoadRecord& record : records_) {
    // Only a record marked stored contributes, so that a path declared twice is listed once.
    if (record.stored) paths.push_back(record.path);
  }
  return paths;
}

const ostra::FeatureLoadRecord* LoadRecords::Find(const ptree* element) const {
  const auto found = byElement_.find(element);
  return found == byElement_.end() ? nullptr : &records_[found->second];
}

const UnnamedFeature* LoadRecords::FindUnnamed(const ptree* element) const {
  for (const UnnamedFeature& feature : unnamed_) {
    if (feature.element == element) return &feature;
  }
  return nullptr;
}

std::vector<const ostra::FeatureLoadRecord*> LoadRecords::RecordsOf(const std::string& path) const {
  std::vector<const ostra::FeatureLoadRecord*> found;
  for (const ostra::FeatureLoadRecord& record : records_) {
    if (record.path == path) found.push_back(&record);
  }
  return found;
}

const ostra::FeatureLoadRecord* LoadRecords::Parent(const ostra::FeatureLoadRecord& record) const {
  // The index comes from the record's address, so `record` must be the element inside records_
  // that Find or RecordsOf points to, not a copy.
  const auto index = static_cast<std::size_t>(&record - records_.data());
  if (index >= parents_.size() || parents_[index] == kNoParent) return nullptr;
  return &records_[parents_[index]];
}

std::unique_ptr<Document> Document::Load(const std::string& config) {
  std::unique_ptr<Document> document(new Document());
  document->fromStdin_ = config == "-";
  document->source_ = document->fromStdin_ ? "<stdin>" : config;
  try {
    if (document->fromStdin_) {
      // Standard input can be read only once, so its text is kept and each later manager gets a
      // fresh stream over it.
      document->text_ = ReadAll(std::cin);
      // The stream form reads no configuration from a stream at its end.
      document->noConfiguration_ = document->text_.empty();
      std::istringstream stream(document->text_);
      if (!document->noConfiguration_) ostra::ReadConfigurationTree(stream, document->tree_);
    } else {
      document->path_ = config;
      // The path form reads no configuration for an empty path.
      document->noConfiguration_ = config.empty();
      if (!document->noConfiguration_) {
        ostra::ReadConfigurationTree(config, document->tree_);
        std::ifstream file(config, std::ios::binary);
        document->text_ = ReadAll(file);
      }
    }
  } catch (const boost::property_tree::xml_parser_error& error) {
    throw DocumentRejected{document->source_, error.message(), error.line()};
  }
  // Built after both branches, from text and tree together; with no configuration both are empty.
  document->lines_ = LineMap(document->text_, document->tree_);
  return document;
}

int Document::InitFeatureManager(const HostContext& context) const {
  if (fromStdin_) {
    std::istringstream stream(text_);
    return ostra::InitFeatureManager(stream, context.platform, context.language, context.licensing,
                                     context.options);
  }
  return ostra::InitFeatureManager(path_, context.platform, context.language, context.licensing,
                                   context.options);
}

std::unique_ptr<ostra::FeatureManagerImpl> Document::BuildManager(
    const HostContext& context) const {
  if (fromStdin_) {
    std::istringstream stream(text_);
    return std::make_unique<ostra::FeatureManagerImpl>(stream, context.platform, context.language,
                                                       context.licensing, context.options);
  }
  return std::make_unique<ostra::FeatureManagerImpl>(path_, context.platform, context.language,
                                                     context.licensing, context.options);
}

std::unique_ptr<ostra::FeatureManagerImpl> Document::BuildObservedManager(
    const HostContext& context, LoadRecords& records) const {
  return std::make_unique<ostra::FeatureManagerImpl>(tree_, context.platform, context.language,
                                                     context.licensing, context.options, &records);
}

const char* OnOff(bool enabled) { return enabled ? "on" : "off"; }

}  // namespace ostra_features
