// Loads a configuration through the installed library and prints one answer
// per line; the install test compares the output.

#include <iostream>
#include <sstream>

#include "ostra/feature_manager.h"

int main() {
  std::istringstream config(
      "<Features><Feature name='Tools' enabled='1'>"
      "<Properties><Property name='unit' value='mm'/></Properties>"
      "<Features><Feature name='Ruler'/></Features>"
      "</Feature></Features>");
  if (ostra::InitFeatureManager(config, "win64", "en_US", "", 0) != 0) return 1;
  ostra::IFeatureManager* features = ostra::GetFeatureManager();
  ostra::FeaturePropertyList properties;
  features->GetFeatureProperties("Tools", properties);
  std::cout << features->IsFeatureEnabled("Tools") << features->IsFeatureEnabled("Tools/Ruler")
            << properties.size() << "\n";
  ostra::DeinitFeatureManager();
  return 0;
}
