/*
 * Feeds document strings to the library as a stream or a temporary file, and gives tests access to
 * what was loaded. The init helpers set up the process-wide manager that the query helpers then
 * read, so a test initialises first. ReadTree goes around the manager and fills a tree of its own.
 */
#include "support/manager_fixture.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "config/configuration_reader.h"
#include "state/feature_manager_impl.h"

#ifdef _WIN32
#include <process.h>
#else
#include <unistd.h>
#endif

namespace ostra_test {
namespace {

std::string TemporaryDirectory() {
  // The first variable that is set and not empty wins; an empty one would put the files in the
  // root directory.
  for (const char* name : {"TMPDIR", "TEMP", "TMP"}) {
    const char* value = std::getenv(name);
    if (value != nullptr && *value != '\0') return value;
  }
  return "/tmp";
}

// CTest runs test processes side by side; the process id keeps their files
// apart (a pseudo-random number would start the same sequence in each).
long ProcessId() {
#ifdef _WIN32
  return _getpid();
#else
  return static_cast<long>(getpid());
#endif
}

std::string UniqueTemporaryPath() {
  // Tells apart the files of one process; being atomic, it gives two threads different numbers.
  static std::atomic<unsigned> counter{0};
  std::ostringstream path;
  path << TemporaryDirectory() << "/ostra-test-" << ProcessId() << "-" << counter++ << ".xml";
  return path.str();
}

}  // namespace

const char* Describe(Source source) {
  return source == Source::kFile ? " from a file" : " from a stream";
}

TempFile::TempFile(const std::string& contents) : path_(UniqueTemporaryPath()) {
  // Binary mode keeps line ends as given, where text mode on Windows would write each newline as
  // CR LF.
  std::ofstream out(path_, std::ios::binary);
  out << contents;
  if (!out) ADD_FAILURE() << "cannot write " << path_;
}

TempFile::~TempFile() { std::remove(path_.c_str()); }

const ostra::FeatureManagerImpl& ManagerImpl() {
  // The cast is unchecked and relies on GetFeatureManager returning a FeatureManagerImpl.
  return static_cast<const ostra::FeatureManagerImpl&>(*ostra::GetFeatureManager());
}

boost::property_tree::ptree ReadTree(const std::string& document) {
  std::istringstream stream(document);
  boost::property_tree::ptree tree;
  ostra::ReadConfigurationTree(stream, tree);
  return tree;
}

int ManagerTest::InitFromString(const std::string& document, const HostContext& context) {
  std::istringstream stream(document);
  return ostra::InitFeatureManager(stream, context.platform, context.language, context.licensing,
                                   context.options);
}

int ManagerTest::InitFromFile(const std::string& document, const HostContext& context) {
  // Lives until the call below has returned, so the file exists while it is being loaded.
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
