// The two loads the loading benchmarks compare, on generated documents:
// the whole InitFeatureManager and Boost's read_xml alone.

#ifndef OSTRA_BENCH_SUPPORT_DOCUMENT_LOADS_H_
#define OSTRA_BENCH_SUPPORT_DOCUMENT_LOADS_H_

#include <cstddef>
#include <string>

#include <boost/property_tree/ptree.hpp>

#include "support/feature_document.h"

namespace ostra::bench {

// The document of `featureCount` features, generated on first use and kept.
// Not thread-safe.
const FeatureDocument& DocumentOf(std::size_t featureCount);

// InitFeatureManager on `xml` from a memory stream, in the generated
// documents' context; throws std::runtime_error when it does not return 0.
// The caller deinitialises.
void InitOrThrow(const std::string& xml);

// read_xml alone on `xml` from a memory stream into `tree`, with the flags
// the library uses.
void ReadXmlTree(const std::string& xml, boost::property_tree::ptree& tree);

// ReadXmlTree into a tree that is then destroyed, as it is inside
// InitFeatureManager.
void ReadXmlOnce(const std::string& xml);

}  // namespace ostra::bench

#endif  // OSTRA_BENCH_SUPPORT_DOCUMENT_LOADS_H_
