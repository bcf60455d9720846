// Asks for its features by the names ostra_add_feature_paths generated from
// features.xml at build time, and prints one answer each; the install test
// compares the output.

#include <iostream>
#include <string>

#include "feature_paths.h"
#include "ostra/feature_manager.h"

int main() {
  if (ostra::InitFeatureManager(std::string(OSTRA_CONSUMER_CONFIG), "win64", "en_US", "", 0) != 0) {
    return 1;
  }
  const ostra::IFeatureManager* features = ostra::GetFeatureManager();
  std::cout << features->IsFeatureEnabled(feature_paths::kTools)
            << features->IsFeatureEnabled(feature_paths::Tools::kRuler)
            << features->IsFeatureEnabled(feature_paths::Tools::kLasso) << "\n";
  ostra::DeinitFeatureManager();
  return 0;
}
