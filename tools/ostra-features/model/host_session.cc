/*
 * Builds the library's manager for one document and context, then answers feature queries from it.
 * Construction runs the loading walk, in which an observer fills the list of declared paths while
 * the manager is made. Two helpers render the context as text and as JSON.
 */
#include "model/host_session.h"

#include "cli/text_output.h"
#include "config/load_observer.h"
#include "state/feature_manager_impl.h"

namespace ostra_features {
namespace {

// Hears the paths the walk stores, in the order it stores them.
class DeclaredPathCollector : public ostra::LoadObserver {
 public:
  explicit DeclaredPathCollector(std::vector<std::string>& paths) : paths_(paths) {}
  void OnFeature(const ostra::FeatureLoadRecord& record) override {
    // Of several records for one path only the first is stored, so a repeated path is listed once.
    if (record.stored) paths_.push_back(record.path);
  }
  bool HearsDetail() const override { return false; }

 private:
  std::vector<std::string>& paths_;
};

}  // namespace

HostSession::HostSession(const Document& document, const HostContext& context) {
  DeclaredPathCollector collector(declaredPaths_);
  manager_ = document.BuildManager(context, &collector);
}

HostSession::~HostSession() = default;
// A moved-from session holds a null manager, so assign to it before querying it again.
HostSession::HostSession(HostSession&&) noexcept = default;
HostSession& HostSession::operator=(HostSession&&) noexcept = default;

bool HostSession::IsEnabled(const std::string& path) const {
  const ostra::IFeatureManager& host = *manager_;
  return host.IsFeatureEnabled(path);
}

const ostra::FeaturePropertyList& HostSession::Properties(const std::string& path) const {
  // Static because the caller gets a reference, which must outlive this call when the manager
  // returns null.
  static const ostra::FeaturePropertyList kNone;
  const ostra::FeaturePropertyList* properties = manager_->PropertiesIfEnabled(path);
  return properties != nullptr ? *properties : kNone;
}

std::string DescribeContext(const HostContext& context) {
  return "platform=" + QuoteIfNeeded(context.platform) +
         " language=" + QuoteIfNeeded(context.language) +
         " licensing=" + QuoteIfNeeded(context.licensing) +
         " options=" + std::to_string(context.options);
}

std::string JsonContext(const HostContext& context) {
  // JsonString supplies the quotes around each value; options stays a bare number.
  return "{\"platform\": " + JsonString(context.platform) +
         ", \"language\": " + JsonString(context.language) +
         ", \"licensing\": " + JsonString(context.licensing) +
         ", \"options\": " + std::to_string(context.options) + "}";
}

}  // namespace ostra_features
