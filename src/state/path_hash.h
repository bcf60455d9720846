// Hashing of feature paths in a form that can be extended one component at
// a time, so that a query hashes every ancestor of a path in one pass.

#ifndef OSTRA_SRC_STATE_PATH_HASH_H_
#define OSTRA_SRC_STATE_PATH_HASH_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "state/feature_path.h"

namespace ostra {

// The hash of a path is built piece by piece, a piece being the text
// between two '/' (possibly empty). Hashing a stored path visits all its
// pieces, empty ones included, so the hash is a function of the exact
// string. An ancestor is made of components joined with single '/', so its
// hash is the chain over those components alone, however many '/' stood
// between them in the queried path: "a/b" built from "/a//b/c" hashes as
// the stored "a/b".
class PathHashChain {
 public:
  // Adds the piece that follows the pieces added so far.
  void Add(std::string_view piece) { state_ = AbsorbPiece(state_, piece); }
  std::size_t Value() const { return static_cast<std::size_t>(state_); }

 private:
  static std::uint64_t AbsorbPiece(std::uint64_t state, std::string_view piece);

  std::uint64_t state_ = 0x9e3779b97f4a7c15u;
};

// The hash of `path` exactly as written.
std::size_t HashOfPath(std::string_view path);

// A look-up key with its hash worked out in advance. `text` is either the
// path itself or, when `needsJoining` is set, a raw slice of a path whose
// components stand for the key once joined with single '/'.
struct HashedPath {
  std::string_view text;
  bool needsJoining = false;
  std::size_t hash = 0;

  // The key for `path` exactly as written.
  static HashedPath Exact(std::string_view path) { return {path, false, HashOfPath(path)}; }

  bool Matches(std::string_view stored) const {
    return needsJoining ? internal::CompareWithJoined(stored, JoinedComponents{text}) == 0
                        : stored == text;
  }
  // The key as it is stored; allocates.
  std::string ToString() const {
    return needsJoining ? JoinedString(JoinedComponents{text}) : std::string(text);
  }
};

}  // namespace ostra

#endif  // OSTRA_SRC_STATE_PATH_HASH_H_
