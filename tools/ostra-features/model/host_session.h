// Answers as a host gets them, for one context.

#ifndef OSTRA_TOOLS_OSTRA_FEATURES_MODEL_HOST_SESSION_H_
#define OSTRA_TOOLS_OSTRA_FEATURES_MODEL_HOST_SESSION_H_

#include <memory>
#include <string>
#include <vector>

#include "cli/arguments.h"
#include "model/document.h"
#include "ostra/feature_manager.h"

namespace ostra {
class FeatureManagerImpl;
}

namespace ostra_features {

// The library's manager for one document and context, answering through
// the interface a host uses, and the feature paths the document declares,
// in document order, as the loading walk reported them. The document is
// read and walked once: no second parse, no second manager.
class HostSession {
 public:
  HostSession(const Document& document, const HostContext& context);
  // Out of line, where the manager's type is complete: its header stays out
  // of every file that includes this one.
  ~HostSession();
  HostSession(HostSession&&) noexcept;
  HostSession& operator=(HostSession&&) noexcept;

  bool IsEnabled(const std::string& path) const;
  // What GetFeatureProperties gives a host, without the copy, which for a
  // value of gigabytes is another gigabyte.
  const ostra::FeaturePropertyList& Properties(const std::string& path) const;
  const std::vector<std::string>& declaredPaths() const { return declaredPaths_; }
  const ostra::FeatureManagerImpl& manager() const { return *manager_; }

 private:
  std::vector<std::string> declaredPaths_;
  std::unique_ptr<ostra::FeatureManagerImpl> manager_;
};

// "platform=win64 language=en_US licensing=pro options=0", values quoted
// where needed.
std::string DescribeContext(const HostContext& context);

// `context` as a JSON object: {"platform": ..., "options": N}.
std::string JsonContext(const HostContext& context);

}  // namespace ostra_features

#endif  // OSTRA_TOOLS_OSTRA_FEATURES_MODEL_HOST_SESSION_H_
