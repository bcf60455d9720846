// check DIR: the configuration files a folder holds.

#ifndef OSTRA_TOOLS_OSTRA_FEATURES_CONFIGURATION_FILES_H_
#define OSTRA_TOOLS_OSTRA_FEATURES_CONFIGURATION_FILES_H_

#include <string>
#include <vector>

namespace ostra_features {

// Whether `text` is a configuration document: its first element, as the
// library's reader would meet it, is named Features in any letter case (a
// root misspelt so is a configuration with a mistake, which check reports).
bool HasFeaturesRoot(const std::string& text);

// The configuration files in `folder` and the folders within it, sorted by
// path: regular files whose name ends in ".xml" (in any letter case) and
// that HasFeaturesRoot. Folders whose name starts with '.' (.git, say) are
// passed over, and symbolic links are not followed, since they may lead
// out of the tree. Throws InputError for a folder that cannot be read.
std::vector<std::string> ConfigurationFilesIn(const std::string& folder);

}  // namespace ostra_features

#endif  // OSTRA_TOOLS_OSTRA_FEATURES_CONFIGURATION_FILES_H_
