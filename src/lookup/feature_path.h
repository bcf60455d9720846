// The separator of feature paths, and the stored form of an ancestor taken
// from a queried path whose components stand apart.

#ifndef OSTRA_SRC_LOOKUP_FEATURE_PATH_H_
#define OSTRA_SRC_LOOKUP_FEATURE_PATH_H_

#include <string>
#include <string_view>

namespace ostra {

// Separates the components of a feature path, as in "Tools/Ruler".
constexpr std::string_view kPathSeparator = "/";

// The joined form of `raw`: its components (its non-empty pieces between
// '/') joined with a single '/'. For a text without a leading '/' and
// without doubled '/' this is the text itself; for "/a//b" it is "a/b". An
// ancestor of "/a//b/c" is stored under the joined form of the raw slice
// "/a//b".
std::string JoinedForm(std::string_view raw);

// Whether `stored` equals the joined form of `raw`, without building it.
bool EqualsJoinedForm(std::string_view stored, std::string_view raw);

}  // namespace ostra

#endif  // OSTRA_SRC_LOOKUP_FEATURE_PATH_H_
