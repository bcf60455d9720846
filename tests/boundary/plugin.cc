// A plugin built on the C++ library, as an application's plugin would be:
// a shared library of its own that links the C++ library, which the
// application loads, calls and unloads again (tests/c/plugin_host.c, with
// --plugin). Loading the plugin brings the C++ library and its runtime in;
// unloading it takes them out while the application goes on.

#include <ostra/feature_manager.h>

#include <sstream>
#include <string>

#if defined(_WIN32)
#define OSTRA_PLUGIN_EXPORT extern "C" __declspec(dllexport)
#else
#define OSTRA_PLUGIN_EXPORT extern "C" __attribute__((visibility("default")))
#endif

namespace {

const char kDocument[] =
    "<Features><Feature name='Tools' enabled='1'/><Feature name='Grid' enabled='0'/></Features>";

int InitFromText(const std::string& text) {
  std::istringstream stream(text);
  return ostra::InitFeatureManager(stream, "", "", "", 0);
}

}  // namespace

// The queries the application's worker thread makes: the default manager
// that the first GetFeatureManager builds, a manager from a document, and a
// rejected document, whose exception is thrown and caught inside the
// library. Returns how many of the four answers were right; never throws.
OSTRA_PLUGIN_EXPORT int ostra_plugin_queries(void) {
  int right = 0;
  try {
    if (!ostra::GetFeatureManager()->IsFeatureEnabled("Nothing/Stored")) ++right;
    ostra::DeinitFeatureManager();
    if (InitFromText(kDocument) == 0) {
      const ostra::IFeatureManager* manager = ostra::GetFeatureManager();
      if (manager->IsFeatureEnabled("Tools") && !manager->IsFeatureEnabled("Grid")) right += 2;
    }
    ostra::DeinitFeatureManager();
    if (InitFromText("<Features>") != 0) ++right;
  } catch (...) {
    // A right answer is one that came back; a throw counts as none.
  }
  return right;
}

// The file name of the C++ library, which must leave the process with the
// plugin.
OSTRA_PLUGIN_EXPORT const char* ostra_plugin_library(void) { return OSTRA_CXX_LIBRARY_NAME; }

// What the application calls before it unloads the plugin.
OSTRA_PLUGIN_EXPORT void ostra_plugin_deinit(void) { ostra::DeinitFeatureManager(); }
