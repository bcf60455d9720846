// Shared helpers for tests that use the library as a host would.

#ifndef OSTRA_TESTS_SUPPORT_MANAGER_FIXTURE_H_
#define OSTRA_TESTS_SUPPORT_MANAGER_FIXTURE_H_

#include <gtest/gtest.h>

#include <string>

#include <boost/property_tree/ptree.hpp>

#include "ostra/feature_manager.h"

namespace ostra {
class FeatureManagerImpl;
}

namespace ostra_test {

// The context strings and options a host passes to InitFeatureManager.
struct HostContext {
  std::string platform = "win64";
  std::string language = "en_US";
  std::string licensing = "pro";
  int options = 0;
};

// Where a test hands the document to InitFeatureManager from.
enum class Source { kStream, kFile };
constexpr Source kBothSources[] = {Source::kStream, Source::kFile};
// " from a stream" or " from a file", for SCOPED_TRACE.
const char* Describe(Source source);

// A file in the system's temporary directory, removed when the object goes.
class TempFile {
 public:
  explicit TempFile(const std::string& contents);
  ~TempFile();
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;

  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// The manager behind GetFeatureManager(), for checks of what it stores;
// creates the default manager when none exists, as GetFeatureManager does.
const ostra::FeatureManagerImpl& ManagerImpl();

// `document` read by the library's own reader into a configuration tree;
// throws xml_parser_error when the reader rejects it.
boost::property_tree::ptree ReadTree(const std::string& document);

// Initialises the process-wide manager from a document and destroys it after
// each test, so every test starts with no manager. The helpers are public so
// that tests outside such a fixture can call them too.
class ManagerTest : public ::testing::Test {
 public:
  // InitFeatureManager, stream form, on `document`.
  static int InitFromString(const std::string& document, const HostContext& context = {});
  // InitFeatureManager, path form, on a temporary file holding `document`.
  static int InitFromFile(const std::string& document, const HostContext& context = {});
  static int InitFrom(Source source, const std::string& document, const HostContext& context = {}) {
    return source == Source::kFile ? InitFromFile(document, context)
                                   : InitFromString(document, context);
  }

  static ostra::IFeatureManager& Manager() { return *ostra::GetFeatureManager(); }
  static bool Enabled(const std::string& path) { return Manager().IsFeatureEnabled(path); }
  static ostra::FeaturePropertyList Properties(const std::string& path);

 protected:
  void TearDown() override { ostra::DeinitFeatureManager(); }
};

}  // namespace ostra_test

#endif  // OSTRA_TESTS_SUPPORT_MANAGER_FIXTURE_H_
