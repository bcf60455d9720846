// The exported functions and the process-wide manager they share.
//
// The manager is built whole and only then published in the pointer, so a
// failed build never leaves a partial manager behind. Nothing here is
// synchronised: the host calls InitFeatureManager and DeinitFeatureManager
// while no other thread uses the library.

#include <boost/property_tree/xml_parser.hpp>

#include "ostra/feature_manager.h"
#include "state/feature_manager_impl.h"

namespace ostra {
namespace {

FeatureManagerImpl* processManager = nullptr;

// Builds a manager with `build` and publishes it, turning every failure into
// a return code: the reader's rejections into 'PARM', all else into 'CANT'.
template <class Build>
int BuildAndPublish(Build&& build) noexcept {
  if (processManager != nullptr) return 0;
  try {
    processManager = build();
    return 0;
  } catch (const boost::property_tree::xml_parser_error&) {
    return kFeatureManagerErrParam;
  } catch (...) {
    return kFeatureManagerErrCant;
  }
}

}  // namespace

int InitFeatureManager(std::istream& config, const std::string& platform,
                       const std::string& language, const std::string& licensing, int options) {
  return BuildAndPublish(
      [&] { return new FeatureManagerImpl(config, platform, language, licensing, options); });
}

int InitFeatureManager(const std::string& configPath, const std::string& platform,
                       const std::string& language, const std::string& licensing, int options) {
  return BuildAndPublish(
      [&] { return new FeatureManagerImpl(configPath, platform, language, licensing, options); });
}

IFeatureManager* GetFeatureManager() {
  if (processManager == nullptr) processManager = new FeatureManagerImpl();
  return processManager;
}

void DeinitFeatureManager() {
  // Destroy through the interface's virtual destructor, as the host's view
  // of the object would.
  IFeatureManager* manager = processManager;
  processManager = nullptr;
  delete manager;
}

}  // namespace ostra
