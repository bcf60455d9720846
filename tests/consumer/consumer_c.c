/* Loads a configuration through the installed C library and prints the same
 * answers as consumer.cc; the install test compares the output. */

#include <stdio.h>
#include <string.h>

#include "ostra/feature_manager_c.h"

static void ignore_property(void* context, const char* name, const char* value) {
  (void)context;
  (void)name;
  (void)value;
}

int main(void) {
  static const char config[] =
      "<Features><Feature name='Tools' enabled='1'>"
      "<Properties><Property name='unit' value='mm'/></Properties>"
      "<Features><Feature name='Ruler'/></Features>"
      "</Feature></Features>";
  size_t count = 0;
  if (ostra_init_from_memory(config, strlen(config), "win64", "en_US", "", 0) != OSTRA_OK) return 1;
  ostra_get_feature_properties("Tools", ignore_property, NULL, &count);
  printf("%d%d%u\n", ostra_is_feature_enabled("Tools"), ostra_is_feature_enabled("Tools/Ruler"),
         (unsigned)count);
  ostra_deinit();
  return 0;
}
