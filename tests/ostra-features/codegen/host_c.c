/* A C89 host that asks for its features by the macros codegen wrote. */

#include <stdio.h>

#include "feature_paths_c.h"
#include "ostra/feature_manager_c.h"

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  if (ostra_init_from_file(argv[1], "win64", "en_US", "pro", 0) != OSTRA_OK) return 1;
  printf("c %d%d%d\n", ostra_is_feature_enabled(OSTRA_FEATURE_TOOLS_RULER),
         ostra_is_feature_enabled(OSTRA_FEATURE_TOOLS_COLOR_PICKER),
         ostra_is_feature_enabled(OSTRA_FEATURE_TOOLS_HTTP_SERVER_V2));
  ostra_deinit();
  return 0;
}
