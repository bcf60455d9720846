/*
 * Gives answers through the library's process-wide manager and describes contexts as text. A
 * session first destroys whatever manager exists, then initialises one for its own context and
 * keeps a plain pointer to it for later queries. The manager is destroyed again with the session.
 */
#include "host_session.h"

#include <cstdio>
#include <stdexcept>

#include "text_output.h"

namespace ostra_features {

HostSession::HostSession(const Document& document, const HostContext& context) {
  // A manager left over from an earlier session would make Init a no-op.
  ostra::DeinitFeatureManager();
  const int code = document.InitFeatureManager(context);
  if (code != 0) {
    char text[64];
    // The cast shows a negative code as its bit pattern: -1 prints as 0xFFFFFFFF.
    std::snprintf(text, sizeof text, "InitFeatureManager returned 0x%08X",
                  static_cast<unsigned>(code));
    throw std::runtime_error(text);
  }
  manager_ = ostra::GetFeatureManager();
}

HostSession::~HostSession() { ostra::DeinitFeatureManager(); }

bool HostSession::IsEnabled(const std::string& path) const {
  return manager_->IsFeatureEnabled(path);
}

ostra::FeaturePropertyList HostSession::Properties(const std::string& path) const {
  ostra::FeaturePropertyList properties;
  manager_->GetFeatureProperties(path, properties);
  return properties;
}

std::vector<std::string> DeclaredPaths(const Document& document, const HostContext& context) {
  LoadRecords records;
  // Building the manager is what fills the records; it is not queried itself.
  const auto manager = document.BuildObservedManager(context, records);
  return records.DeclaredPaths();
}

std::string DescribeContext(const HostContext& context) {
  return "platform=" + QuoteIfNeeded(context.platform) +
         " language=" + QuoteIfNeeded(context.language) +
         " licensing=" + QuoteIfNeeded(context.licensing) +
         " options=" + std::to_string(context.options);
}

}  // namespace ostra_features
