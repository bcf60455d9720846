/* A C host through the C interface and codegen's macros. */
#include "feature_paths_c.h"

int run(ostra_manager *manager) {
  int on = ostra_manager_is_feature_enabled_n(manager, "Tools/Ruler", 11);
  on += ostra_is_feature_enabled(manager, "Tools/Rule");
  on += ostra_is_feature_enabled(manager, OSTRA_FEATURE_TELEMETRY);
  return on;
}
