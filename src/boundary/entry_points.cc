// The exported functions of the C++ interface and the process-wide manager
// they share.

#include "boundary/process_manager.h"
#include "ostra/feature_manager.h"
#include "state/feature_manager_impl.h"

namespace ostra {
namespace {

// Both InitFeatureManager overloads pass this object a callback that builds the manager, and the
// other functions reach or drop that manager through it. The C interface holds a separate
// ProcessManager, so states set through one interface don't show in the other.
ProcessManager processManager;

}  // namespace

int InitFeatureManager(std::istream& config, const std::string& platform,
                       const std::string& language, const std::string& licensing, int options) {
  // The lambda captures the arguments by reference, so it must not outlive this call.
  return processManager.Init(
      [&] { return new FeatureManagerImpl(config, platform, language, licensing, options); });
}

int InitFeatureManager(const std::string& configPath, const std::string& platform,
                       const std::string& language, const std::string& licensing, int options) {
  return processManager.Init(
      [&] { return new FeatureManagerImpl(configPath, platform, language, licensing, options); });
}

// The pointer is borrowed, so callers must not delete it.
IFeatureManager* GetFeatureManager() { return &processManager.Get(); }

void DeinitFeatureManager() { processManager.Deinit(); }

}  // namespace ostra
