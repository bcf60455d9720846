#include "support/manager_fixture.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>

namespace ostra_test {
namespace {

std::string TemporaryDirectory() {
  for (const char* name : {"TMPDIR", "TEMP", "TMP"}) {
    const char* value = std::getenv(name);
    if (value != nullptr && *value != '\0') return value;
  }
  return "/tmp";
}

std::string UniqueTemporaryPath() {
  static std::atomic<unsigned> counter{0};
  // Different in every process: CTest runs test programs in parallel, and
  // std::rand() without a seed gives each of them the same numbers.
  static const unsigned processTag = std::random_device{}();
  std::ostringstream path;
  path << TemporaryDirectory() << "/ostra-test-" << processTag << "-" << counter++ << ".xml";
  return path.str();
}

}  // namespace

TempFile::TempFile(const std::string& contents) : path_(UniqueTemporaryPath()) {
  std::ofstream out(path_, std::ios::binary);
  out << contents;
  if (!out) ADD_FAILURE() << "cannot write " << path_;
}

TempFile::~TempFile() { std::remove(path_.c_str()); }

int ManagerTest::InitFromString(const std::string& document, const HostContext& context) {
  std::istringstream stream(document);
  return ostra::InitFeatureManager(stream, context.platform, context.language, context.licensing,
                                   context.options);
}

int ManagerTest::InitFromFile(const std::string& document, const HostContext& context) {
  TempFile file(document);
  return ostra::InitFeatureManager(file.path(), context.platform, context.language,
                                   context.licensing, context.options);
}

ostra::FeaturePropertyList ManagerTest::Properties(const std::string& path) {
  ostra::FeaturePropertyList properties;
  Manager().GetFeatureProperties(path, properties);
  return properties;
}

}  // namespace ostra_test
