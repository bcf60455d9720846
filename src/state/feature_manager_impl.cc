#include "state/feature_manager_impl.h"

#include <boost/property_tree/ptree.hpp>

#include "config/configuration_reader.h"
#include "lookup/path_index.h"
#include "state/builtin_feature_lists.h"

namespace ostra {

namespace {

// Inserts every non-null entry of `table` into `paths`, exactly as written.
void InsertFeaturePaths(const char* const* table, std::size_t count, FeaturePathSet& paths) {
  for (std::size_t i = 0; i < count; ++i) {
    if (table[i] != nullptr) paths.emplace(table[i]);
  }
}

}  // namespace

bool FeatureManagerImpl::HoldsNoConfiguration(std::istream& config) {
  // A stream that is already failed (say, an ifstream whose file did not
  // open) is an error, not an absent configuration: treating it as "no
  // configuration" would switch every feature on.
  if (config.fail()) throw ConfigurationStreamFailed();
  const std::istream::int_type first = config.peek();
  // The stream reports end of input for a read that failed too; only its
  // badbit tells that from an empty stream, and a stream that cannot be
  // read is no more an absent configuration than one that arrived failed.
  if (config.bad()) throw ConfigurationUnreadable(std::string());
  return std::istream::traits_type::eq_int_type(first, std::istream::traits_type::eof());
}

FeatureManagerImpl::FeatureManagerImpl(std::istream& config, const std::string& platform,
                                       const std::string& language, const std::string& licensing,
                                       std::int32_t options)
    : platform(platform), language(language), licensing(licensing), options(options) {
  if (HoldsNoConfiguration(config)) {
    noConfiguration = true;
  } else {
    LoadConfigurationFromStream(config);
    noConfiguration = false;
  }
  LoadBuiltInFeatureLists();
}

FeatureManagerImpl::FeatureManagerImpl(const std::string& path, const std::string& platform,
                                       const std::string& language, const std::string& licensing,
                                       std::int32_t options)
    : configPath(path),
      platform(platform),
      language(language),
      licensing(licensing),
      options(options) {
  if (configPath.empty()) {
    noConfiguration = true;
  } else {
    LoadConfigurationFromFile(configPath);
    noConfiguration = false;
  }
  LoadBuiltInFeatureLists();
}

FeatureManagerImpl::FeatureManagerImpl(const boost::property_tree::ptree& configurationTree,
                                       const std::string& platform, const std::string& language,
                                       const std::string& licensing, std::int32_t options,
                                       LoadReports* observer)
    : platform(platform), language(language), licensing(licensing), options(options) {
  LoadTree(configurationTree, observer);
  noConfiguration = false;
  LoadBuiltInFeatureLists();
}

FeatureManagerImpl::FeatureManagerImpl() { LoadBuiltInFeatureLists(); }

FeatureManagerImpl::~FeatureManagerImpl() = default;

void FeatureManagerImpl::LoadBuiltInFeatureLists() {
  InsertFeaturePaths(kAlwaysOnFeaturePaths, kAlwaysOnFeaturePathCount, alwaysOnFeatures);
  InsertFeaturePaths(kSuppressibleFeaturePaths, kSuppressibleFeaturePathCount,
                     suppressibleFeatures);
  indexes->alwaysOn.Rebuild(alwaysOnFeatures);
  indexes->suppressible.Rebuild(suppressibleFeatures);
}

}  // namespace ostra

#if defined(__ELF__)
// The level of glibc's checked functions this code was built with (0 when
// _FORTIFY_SOURCE is missing or the code is not optimised), kept in the
// library as text: the compiler records its options in the binary but
// leaves macros out, and the hardening check reads this back instead.
#define OSTRA_LEVEL_TEXT(level) #level
#define OSTRA_FORTIFY_TEXT(level) "ostra-fortify-level=" OSTRA_LEVEL_TEXT(level)
#if defined(__USE_FORTIFY_LEVEL)
[[gnu::used]] static const char kFortifyLevel[] = OSTRA_FORTIFY_TEXT(__USE_FORTIFY_LEVEL);
#else
[[gnu::used]] static const char kFortifyLevel[] = OSTRA_FORTIFY_TEXT(0);
#endif
#endif
