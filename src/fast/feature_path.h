// Look-ups of feature paths, and of ancestors of a feature path, in the
// manager's ordered containers without building a string.

#ifndef OSTRA_SRC_FAST_FEATURE_PATH_H_
#define OSTRA_SRC_FAST_FEATURE_PATH_H_

#include <cstddef>
#include <string>
#include <string_view>

namespace ostra {

// Separates the components of a feature path, as in "Tools/Ruler".
constexpr std::string_view kPathSeparator = "/";

// The components of `raw` (its non-empty pieces between '/') joined with a
// single '/'. For a raw text without a leading '/' and without doubled '/'
// this is the text itself; for "/a//b" it is "a/b". Comparing against it
// never materialises the joined string.
struct JoinedComponents {
  std::string_view raw;
};

namespace internal {

// Compares `key` with the joined form of `joined` byte for byte, as
// std::string::compare would: negative, zero or positive.
int CompareWithJoined(std::string_view key, JoinedComponents joined);

}  // namespace internal

// Byte-wise ordering of feature paths (letter case significant, a prefix
// sorts first) that also accepts views and joined component ranges as
// look-up keys, so queries never allocate.
struct FeaturePathLess {
  using is_transparent = void;

  bool operator()(std::string_view a, std::string_view b) const { return a < b; }
  bool operator()(std::string_view key, JoinedComponents joined) const {
    return internal::CompareWithJoined(key, joined) < 0;
  }
  bool operator()(JoinedComponents joined, std::string_view key) const {
    return internal::CompareWithJoined(key, joined) > 0;
  }
};

// Returns the joined form as a string; for diagnostics only.
std::string JoinedString(JoinedComponents joined);

}  // namespace ostra

#endif  // OSTRA_SRC_FAST_FEATURE_PATH_H_
