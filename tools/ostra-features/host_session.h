// Answers as a host gets them: InitFeatureManager, then the interface.

#ifndef OSTRA_TOOLS_OSTRA_FEATURES_HOST_SESSION_H_
#define OSTRA_TOOLS_OSTRA_FEATURES_HOST_SESSION_H_

#include <string>
#include <vector>

#include "arguments.h"
#include "document.h"
#include "ostra/feature_manager.h"

namespace ostra_features {

// Holds the process-wide manager for one context and destroys it on the way
// out. Throws std::runtime_error when InitFeatureManager fails.
class HostSession {
 public:
  HostSession(const Document& document, const HostContext& context);
  ~HostSession();
  HostSession(const HostSession&) = delete;
  HostSession& operator=(const HostSession&) = delete;

  bool IsEnabled(const std::string& path) const;
  ostra::FeaturePropertyList Properties(const std::string& path) const;

 private:
  ostra::IFeatureManager* manager_ = nullptr;
};

// The feature paths the document declares, in document order, as the
// library's loading walk reports them.
std::vector<std::string> DeclaredPaths(const Document& document, const HostContext& context);

// "platform=win64 language=en_US licensing=pro options=0", values quoted
// where needed.
std::string DescribeContext(const HostContext& context);

}  // namespace ostra_features

#endif  // OSTRA_TOOLS_OSTRA_FEATURES_HOST_SESSION_H_
