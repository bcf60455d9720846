/*
 * Loads generated documents from memory, either through the whole feature manager or through the
 * XML parser alone, so that a benchmark can set one cost against the other.
 */
#include "support/document_loads.h"

#include <map>
#include <stdexcept>

#include <boost/property_tree/xml_parser.hpp>

#include "config/configuration_reader.h"
#include "ostra/feature_manager.h"
#include "support/memory_stream.h"

namespace ostra::bench {

const FeatureDocument& DocumentOf(std::size_t featureCount) {
  // A std::map does not move its elements on insertion, so a reference returned for one count
  // stays valid when documents of other counts are added.
  static std::map<std::size_t, FeatureDocument> documents;
  auto found = documents.find(featureCount);
  if (found == documents.end()) {
    found = documents.emplace(featureCount, GenerateFeatureDocument(featureCount)).first;
  }
  return found->second;
}

void InitOrThrow(const std::string& xml) {
  MemoryStream stream(xml);
  if (InitFeatureManager(stream, kPlatform, kLanguage, kLicensing, 0) != 0) {
    throw std::runtime_error("the generated document did not load");
  }
}

void ReadXmlTree(const std::string& xml, boost::property_tree::ptree& tree) {
  MemoryStream stream(xml);
  boost::property_tree::read_xml(stream, tree, kReaderFlags);
}

void ReadXmlOnce(const std::string& xml) {
  boost::property_tree::ptree tree;
  ReadXmlTree(xml, tree);
}

}  // namespace ostra::bench
