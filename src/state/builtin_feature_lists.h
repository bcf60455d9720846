// The built-in feature lists, generated at build time from the product's
// data files.

#ifndef OSTRA_SRC_STATE_BUILTIN_FEATURE_LISTS_H_
#define OSTRA_SRC_STATE_BUILTIN_FEATURE_LISTS_H_

#include <cstddef>

namespace ostra {

// Paths that always read enabled. Entries may be null and are then skipped.
extern const char* const kAlwaysOnFeaturePaths[];
extern const std::size_t kAlwaysOnFeaturePathCount;

// Paths that read disabled, with everything below them, while option bit 0
// is set. Entries may be null and are then skipped.
extern const char* const kSuppressibleFeaturePaths[];
extern const std::size_t kSuppressibleFeaturePathCount;

// The identity of the two lists this build carries:
// "always-on.N.suppressible.M.sha256.<digest of their entries>".
extern const char kBuiltInListsIdentity[];

}  // namespace ostra

#endif  // OSTRA_SRC_STATE_BUILTIN_FEATURE_LISTS_H_
