// The interface's special members are defined here, out of line, so that the
// library emits and exports them together with the interface's virtual table.

#include "ostra/feature_manager.h"

namespace ostra {

IFeatureManager::IFeatureManager() {}

IFeatureManager::IFeatureManager(const IFeatureManager& other) { static_cast<void>(other); }

IFeatureManager::~IFeatureManager() {}

IFeatureManager& IFeatureManager::operator=(const IFeatureManager& other) {
  static_cast<void>(other);
  return *this;
}

}  // namespace ostra
