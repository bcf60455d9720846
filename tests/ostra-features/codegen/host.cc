// A host that asks for its features by the names codegen gave them, through
// the C++ interface and through the C interface's C++ wrapper: the same
// constants serve both. Prints one line per interface.

#include <iostream>
#include <string>

#include "feature_paths.h"
#include "ostra/feature_manager.h"
#include "ostra/feature_manager_c.hpp"

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  const std::string config = argv[1];
  if (ostra::InitFeatureManager(config, "win64", "en_US", "pro", 0) != 0) return 1;
  const ostra::IFeatureManager* features = ostra::GetFeatureManager();
  ostra::FeaturePropertyList properties;
  features->GetFeatureProperties(feature_paths::kTools, properties);
  std::cout << "cpp " << features->IsFeatureEnabled(feature_paths::Tools::kRuler)
            << features->IsFeatureEnabled(feature_paths::Tools::kColorPicker)
            << features->IsFeatureEnabled(feature_paths::Tools::kHTTPServerV2) << ' '
            << properties.size() << '\n';
  ostra::DeinitFeatureManager();

  const ostra::c_api::Manager wrapped =
      ostra::c_api::Manager::FromFile(config, "mac64", "en_US", "home");
  std::cout << "wrapper " << wrapped.IsFeatureEnabled(feature_paths::kTools)
            << wrapped.IsFeatureEnabled(feature_paths::kExport)
            << wrapped.GetFeatureProperties(feature_paths::kExport).size() << '\n';
  return 0;
}
