// A Windows host of the feature manager, built as a real one is: it sees the
// public header and links the import library, nothing else. It drives every
// entry point and every interface operation across the DLL boundary and
// exits with the number of checks that failed.
//
//   windows_host CONFIG_PATH
//
// CONFIG_PATH names host_features.xml with a Windows path (drive letter and
// backslashes).

#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "ostra/feature_manager.h"

namespace {

int failures = 0;

void Check(bool ok, const std::string& what) {
  if (!ok) {
    ++failures;
    std::cerr << "FAILED: " << what << "\n";
  }
}

std::string ReadWholeFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

// The answers host_features.xml gives; Reports is on only for German hosts.
void CheckConfiguredManager(const std::string& source, bool german) {
  ostra::IFeatureManager* features = ostra::GetFeatureManager();
  Check(features != nullptr, source + ": GetFeatureManager returns a manager");
  Check(features == ostra::GetFeatureManager(), source + ": the same manager every time");
  Check(features->IsFeatureEnabled("Tools"), source + ": Tools is on");
  Check(features->IsFeatureEnabled("Tools/Ruler"), source + ": Tools/Ruler is on");
  Check(!features->IsFeatureEnabled("tools/ruler"), source + ": paths are case-sensitive");
  Check(features->IsFeatureEnabled("Reports") == german,
        source + ": Reports follows the host's language");

  // The library fills a vector that the host owns, allocates and frees.
  ostra::FeaturePropertyList properties(3, ostra::FeatureProperty("stale", "entry"));
  features->GetFeatureProperties("Tools", properties);
  const ostra::FeaturePropertyList expected = {{"unit", "mm"}, {"grid", "5"}};
  Check(properties == expected, source + ": properties of Tools, in document order");
  features->GetFeatureProperties("Reports", properties);
  Check(properties.empty(), source + ": a feature without properties yields none");

  features->SetFeatureEnabled("Tools/Ruler", false);
  Check(!features->IsFeatureEnabled("Tools/Ruler"), source + ": SetFeatureEnabled(false) holds");
  features->GetFeatureProperties("Tools/Ruler", properties);
  Check(properties.empty(), source + ": a disabled feature yields no properties");
  features->SetFeatureEnabled("Print/Duplex", true);
  Check(features->IsFeatureEnabled("Print"), source + ": enabling a path enables its parent");
}

// A host-side implementation of the interface: constructing, copying,
// assigning and destroying it runs the special members exported by the DLL,
// and its type information derives from the DLL's.
class HostSideManager : public ostra::IFeatureManager {
 public:
  bool IsFeatureEnabled(const std::string& featurePath) const override {
    return featurePath == "Host";
  }
  void SetFeatureEnabled(const std::string&, bool) override {}
  void GetFeatureProperties(const std::string&,
                            ostra::FeaturePropertyList& properties) const override {
    properties.clear();
  }
};

void CheckInterfaceSpecialMembers() {
  HostSideManager original;
  HostSideManager copy(original);
  copy = original;
  const ostra::IFeatureManager& asInterface = copy;
  Check(asInterface.IsFeatureEnabled("Host"), "a copied host-side manager keeps its own behaviour");
  Check(dynamic_cast<const HostSideManager*>(&asInterface) != nullptr,
        "dynamic_cast across the interface the DLL exports");
}

void CheckRejectedDocuments() {
  std::istringstream broken("<Features><Feature name='Tools'>");
  Check(ostra::InitFeatureManager(broken, "win64", "en_US", "pro", 0) == 0x5041524D,
        "a malformed document is answered with 'PARM'");
  Check(ostra::InitFeatureManager(std::string("Z:\\no\\such\\features.xml"), "win64", "en_US",
                                  "pro", 0) == ostra::kFeatureManagerErrParam,
        "a file that cannot be opened is answered with 'PARM'");
  // Nothing survives a rejection: the next manager is the default one.
  Check(!ostra::GetFeatureManager()->IsFeatureEnabled("Tools"),
        "after a rejection GetFeatureManager builds the default manager");
  ostra::DeinitFeatureManager();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: windows_host CONFIG_PATH\n";
    return 100;
  }
  const std::string configPath = argv[1];
  Check(configPath.size() > 2 && configPath[1] == ':' && configPath.find('\\') != std::string::npos,
        "the configuration path is a Windows path: " + configPath);

  // First cycle: the configuration as a stream the host opened itself.
  std::istringstream stream(ReadWholeFile(configPath));
  Check(ostra::InitFeatureManager(stream, "win64", "en_US", "pro", 0) == 0,
        "InitFeatureManager from a stream");
  CheckConfiguredManager("stream", false);
  ostra::DeinitFeatureManager();
  ostra::DeinitFeatureManager();  // a second call does nothing

  CheckRejectedDocuments();

  // Second cycle: the same document by path, for a German host, builds a
  // fresh manager from its own arguments.
  Check(ostra::InitFeatureManager(configPath, "win64", "de_DE", "pro", 0) == 0,
        "InitFeatureManager from " + configPath);
  CheckConfiguredManager("path", true);
  ostra::DeinitFeatureManager();

  CheckInterfaceSpecialMembers();

  std::cout << (failures == 0 ? "windows_host: all checks passed\n" : "windows_host: failures\n");
  return failures;
}
