#include "lookup/feature_path.h"

#include "lookup/token_cursor.h"

namespace ostra {

std::string JoinedForm(std::string_view raw) {
  std::string joined;
  CharTokenCursor components(raw, kPathSeparator.front());
  std::string_view component;
  while (components.Next(component)) {
    if (!joined.empty()) joined += kPathSeparator;
    joined += component;
  }
  return joined;
}

// Matches each component with the stretch of `stored` where the joined form
// would hold it, and a single '/' between neighbours.
bool EqualsJoinedForm(std::string_view stored, std::string_view raw) {
  std::size_t matched = 0;  // bytes of `stored` equal to the joined form so far
  CharTokenCursor components(raw, kPathSeparator.front());
  std::string_view component;
  while (components.Next(component)) {
    if (matched != 0) {
      if (stored.substr(matched, 1) != kPathSeparator) return false;
      ++matched;
    }
    if (stored.substr(matched, component.size()) != component) return false;
    matched += component.size();
  }
  return matched == stored.size();
}

}  // namespace ostra
