// The look-up keys of a feature path and of its ancestors, each with its
// hash.

#ifndef OSTRA_SRC_LOOKUP_PATH_SCAN_H_
#define OSTRA_SRC_LOOKUP_PATH_SCAN_H_

#include <cstddef>
#include <string_view>

#include "lookup/feature_path.h"
#include "lookup/path_hash.h"
#include "lookup/token_cursor.h"

namespace ostra {

// The key of a path exactly as written, hashed in one pass over its bytes,
// and the keys of its ancestors, shortest first, found by a walk over its
// components that starts only when they are asked for: most queries are
// settled, or turned away by the built-in lists, before that.
class PathScan {
 public:
  explicit PathScan(std::string_view path) : path_(path), own_(HashedPath::Exact(path)) {}

  const HashedPath& Own() const { return own_; }

  // Calls `visit(ancestor)` for each ancestor, shortest first, until it
  // returns false; returns whether it was never stopped. While single '/'
  // stand between the components, an ancestor is a slice of the path (a
  // leading '/' aside) and its hash goes on from the shorter one's blocks;
  // from the first gap on, it is a raw slice compared through its joined
  // form, and hashed from the components joined with single '/'.
  template <class Visitor>
  bool ForEachAncestor(Visitor&& visit) const {
    CharTokenCursor components(path_, kPathSeparator.front());
    std::string_view component;
    if (!components.Next(component)) return true;
    const char* const first = component.data();
    PrefixHasher prefixes(first);
    JoinedPathHasher joined;
    bool contiguous = true;
    std::size_t end = component.size();  // where the last component ends, from `first`
    while (components.Next(component)) {
      // The components so far turn out to name an ancestor.
      const HashedPath ancestor{std::string_view(first, end), !contiguous,
                                contiguous ? prefixes.Of(end) : joined.Value()};
      if (!visit(ancestor)) return false;
      const auto start = static_cast<std::size_t>(component.data() - first);
      if (contiguous && start != end + 1) {
        contiguous = false;
        joined.Add(std::string_view(first, end));
      }
      if (!contiguous) {
        joined.Add(kPathSeparator);
        joined.Add(component);
      }
      end = start + component.size();
    }
    return true;
  }

 private:
  std::string_view path_;
  HashedPath own_;
};

}  // namespace ostra

#endif  // OSTRA_SRC_LOOKUP_PATH_SCAN_H_
