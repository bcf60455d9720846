// A C++ host: literals, generated names, and text that only looks like them.
#include <string>

#include "feature_paths.h"

int Run(ostra::Manager& manager) {
  int n = 1'000'000;  // a digit separator is no character literal
  char quote = '"';
  if (manager.IsFeatureEnabled("Search")) ++n;
  if (manager.IsFeatureEnabled(feature_paths::Search::kHistory)) ++n;
  if (manager.IsFeatureEnabled("Serch")) ++n;
  // manager.IsFeatureEnabled("InAComment") and "Legacy" are in a comment.
  /* IsFeatureEnabled("InABlock") */
  const char* raw = R"(IsFeatureEnabled("InARawString"))";
  if (manager.IsFeatureEnabled(std::string("Built") + "Up")) ++n;
  if (manager.IsFeatureEnabled("OnlineServices")) ++n;
  return n + quote + (raw != nullptr);
}
