// A small host program: loads a feature configuration and prints what the
// library answers for a few feature paths.
//
//   host_example [CONFIG [PLATFORM [LANGUAGE [LICENSING]]]]

#include <fstream>
#include <iostream>
#include <string>

#include "ostra/feature_manager.h"

// Arguments are positional: to give LICENSING, the caller must also give the three before it.
// Exits with 1 when loading fails, otherwise 0.
int main(int argc, char** argv) {
  const std::string config = argc > 1 ? argv[1] : "features.xml";
  const std::string platform = argc > 2 ? argv[2] : "win64";
  const std::string language = argc > 3 ? argv[3] : "en_US";
  const std::string licensing = argc > 4 ? argv[4] : "pro";

  const int code = ostra::InitFeatureManager(config, platform, language, licensing, 0);
  if (code != 0) {
    // Hex shows the bit pattern of an int, so a code of -1 would print as 0xffffffff.
    std::cerr << "InitFeatureManager failed with code 0x" << std::hex << code << "\n";
    return 1;
  }

  std::cout << "platform=" << platform << " language=" << language << " licensing=" << licensing
            << "\n";
  ostra::IFeatureManager* features = ostra::GetFeatureManager();
  for (const char* path : {"QuickSearch", "QuickSearch/History", "QuickSearch/Suggestions",
                           "Reports", "Reports/Export", "DarkMode"}) {
    // Both words are padded to five characters, so the paths line up.
    std::cout << (features->IsFeatureEnabled(path) ? "on   " : "off  ") << path;
    // A new list for each path starts empty, so one path's properties cannot show up beside
    // another.
    ostra::FeaturePropertyList properties;
    features->GetFeatureProperties(path, properties);
    for (const ostra::FeatureProperty& property : properties) {
      std::cout << "  " << property.first << "=" << property.second;
    }
    std::cout << "\n";
  }

  // Comes after the last use of the features pointer.
  ostra::DeinitFeatureManager();
  return 0;
}
