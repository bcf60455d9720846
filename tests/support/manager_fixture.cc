#include "support/manager_fixture.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <fstream>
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
  std::ostringstream path;
  path << TemporaryDirectory() << "/ostra-test-" << std::rand() << "-" << counter++ << ".xml";
  return path.str();
}

}  // namespace

const char* Describe(Source source) {
  return source == Source::kFile ? " from a file" : " from a stream";
}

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
