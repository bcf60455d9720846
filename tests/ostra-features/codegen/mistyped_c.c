/* A host with one path mistyped: it must not compile. */

#include <string.h>

#include "feature_paths_c.h"

int main(void) { return strlen(OSTRA_FEATURE_TOOLS_RULLER) == 0; }
