#include "fast/feature_path.h"

#include "state/split_tokens.h"

namespace ostra {
namespace {

// -1, 0 or 1 as `a` sorts before, with or after `b`, byte for byte.
int Order(std::string_view a, std::string_view b) {
  const int order = a.compare(b);
  return (order > 0) - (order < 0);
}

}  // namespace

namespace internal {

// Walks the components of the joined form and compares each with the
// matching stretch of `key` at once, with the '/' that joins them in
// between.
int CompareWithJoined(std::string_view key, JoinedComponents joined) {
  std::size_t matched = 0;  // characters of `key` equal to the joined form so far
  int order = 0;
  bool first = true;
  ForEachToken(joined.raw, kPathSeparator, [&](std::string_view component) {
    if (!first) {
      if (matched == key.size()) {
        order = -1;
        return false;
      }
      order = Order(key.substr(matched, 1), kPathSeparator);
      if (order != 0) return false;
      ++matched;
    }
    first = false;
    const std::string_view stretch = key.substr(matched, component.size());
    order = Order(stretch, component);
    if (order != 0) return false;
    matched += stretch.size();
    return true;
  });
  if (order != 0) return order;
  return matched == key.size() ? 0 : 1;
}

}  // namespace internal

std::string JoinedString(JoinedComponents joined) {
  std::string result;
  ForEachToken(joined.raw, kPathSeparator, [&](std::string_view component) {
    if (!result.empty()) result += kPathSeparator;
    result += component;
    return true;
  });
  return result;
}

}  // namespace ostra
