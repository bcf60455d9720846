// One load of a generated document from memory, for counting its
// instructions (bench/instructions/count.sh). The same program serves every
// run, so that the runs differ only in what the argument asks:
//
//   ostra_load_instructions document N   only generates the document
//   ostra_load_instructions reader N     and reads it with read_xml into a
//                                        tree that is then destroyed
//   ostra_load_instructions manager N    and loads it with InitFeatureManager,
//                                        then DeinitFeatureManager
//
// N is the number of features. What a load costs is its run's count minus
// the count of the run that only generates the document.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "ostra/feature_manager.h"
#include "support/document_loads.h"
#include "support/feature_document.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s document|reader|manager FEATURES\n", argv[0]);
    return 2;
  }
  const char* mode = argv[1];
  const std::size_t features = std::strtoul(argv[2], nullptr, 10);
  const ostra::bench::FeatureDocument document = ostra::bench::GenerateFeatureDocument(features);
  if (std::strcmp(mode, "reader") == 0) {
    ostra::bench::ReadXmlOnce(document.xml);
  } else if (std::strcmp(mode, "manager") == 0) {
    ostra::bench::InitOrThrow(document.xml);
    ostra::DeinitFeatureManager();
  } else if (std::strcmp(mode, "document") != 0) {
    std::fprintf(stderr, "unknown mode %s\n", mode);
    return 2;
  }
  std::printf("%s %zu features, %zu bytes\n", mode, features, document.xml.size());
  return 0;
}
