// Hashing of feature paths in a form that can be extended one component at
// a time, so that a query hashes every ancestor of a path in one pass.

#ifndef OSTRA_SRC_STATE_PATH_HASH_H_
#define OSTRA_SRC_STATE_PATH_HASH_H_

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "state/feature_path.h"
#include "state/split_tokens.h"

namespace ostra {
namespace internal {

// The two halves of the 128-bit product folded together: every bit of
// either factor reaches every bit of the result.
inline std::uint64_t FoldedProduct(std::uint64_t a, std::uint64_t b) {
#if defined(__SIZEOF_INT128__)
  __extension__ using Wide = unsigned __int128;
  const Wide product = static_cast<Wide>(a) * b;
  return static_cast<std::uint64_t>(product) ^ static_cast<std::uint64_t>(product >> 64);
#else
  const std::uint64_t aLow = a & 0xffffffffu;
  const std::uint64_t aHigh = a >> 32;
  const std::uint64_t bLow = b & 0xffffffffu;
  const std::uint64_t bHigh = b >> 32;
  const std::uint64_t lowLow = aLow * bLow;
  const std::uint64_t lowHigh = aLow * bHigh;
  const std::uint64_t highLow = aHigh * bLow;
  const std::uint64_t middle = (lowLow >> 32) + (lowHigh & 0xffffffffu) + (highLow & 0xffffffffu);
  const std::uint64_t low = (lowLow & 0xffffffffu) | (middle << 32);
  const std::uint64_t high = aHigh * bHigh + (lowHigh >> 32) + (highLow >> 32) + (middle >> 32);
  return low ^ high;
#endif
}

inline std::uint64_t Load8(const char* p) {
  std::uint64_t word;
  std::memcpy(&word, p, sizeof word);
  return word;
}

inline std::uint64_t Load4(const char* p) {
  std::uint32_t word;
  std::memcpy(&word, p, sizeof word);
  return word;
}

inline std::uint64_t LoadByte(const char* p) { return static_cast<unsigned char>(*p); }

// Whether the `n` bytes at `a` and at `b` are equal. Keys are short: up to
// sixteen bytes are compared through two overlapping loads of each side,
// without a library call.
inline bool SameBytes(const char* a, const char* b, std::size_t n) {
  if (n >= 8) {
    if (n > 16) return std::memcmp(a, b, n) == 0;
    return ((Load8(a) ^ Load8(b)) | (Load8(a + n - 8) ^ Load8(b + n - 8))) == 0;
  }
  if (n >= 4) return ((Load4(a) ^ Load4(b)) | (Load4(a + n - 4) ^ Load4(b + n - 4))) == 0;
  for (std::size_t i = 0; i < n; ++i) {
    if (a[i] != b[i]) return false;
  }
  return true;
}

}  // namespace internal

// The hash of a path is built piece by piece, a piece being the text
// between two '/' (possibly empty). Hashing a stored path visits all its
// pieces, empty ones included, so the hash is a function of the exact
// string. An ancestor is made of components joined with single '/', so its
// hash is the chain over those components alone, however many '/' stood
// between them in the queried path: "a/b" built from "/a//b/c" hashes as
// the stored "a/b".
class PathHashChain {
 public:
  PathHashChain() = default;
  // The chain whose Value() is `value`, to go on from where it stood.
  static PathHashChain Resumed(std::size_t value) {
    PathHashChain chain;
    chain.state_ = value;
    return chain;
  }

  // Adds the piece that follows the pieces added so far.
  void Add(std::string_view piece) { state_ = AbsorbPiece(state_, piece); }
  std::size_t Value() const { return static_cast<std::size_t>(state_); }

 private:
  static std::uint64_t AbsorbPiece(std::uint64_t state, std::string_view piece);

  static constexpr std::uint64_t kPieceKey = 0xa0761d6478bd642fu;
  static constexpr std::uint64_t kLengthKey = 0xe7037ed1a0b428dbu;

  std::uint64_t state_ = 0x9e3779b97f4a7c15u;
};

// Reads only the bytes of the piece itself, never its neighbours: the same
// piece must hash alike wherever it stands, in a stored path or in a
// queried one with other separators around it.
inline std::uint64_t PathHashChain::AbsorbPiece(std::uint64_t state, std::string_view piece) {
  using internal::FoldedProduct;
  using internal::Load4;
  using internal::Load8;
  using internal::LoadByte;
  const char* p = piece.data();
  const std::size_t n = piece.size();
  std::uint64_t a = 0;
  std::uint64_t b = 0;
  if (n > 16) {
    std::size_t left = n;
    while (left > 16) {
      state = FoldedProduct(Load8(p) ^ kPieceKey, Load8(p + 8) ^ state);
      p += 16;
      left -= 16;
    }
    // The last 16 bytes, overlapping what the loop read when fewer are left.
    a = Load8(p + left - 16);
    b = Load8(p + left - 8);
  } else if (n >= 4) {
    const std::size_t step = (n >> 3) << 2;
    a = (Load4(p) << 32) | Load4(p + step);
    b = (Load4(p + n - 4) << 32) | Load4(p + n - 4 - step);
  } else if (n > 0) {
    a = (LoadByte(p) << 16) | (LoadByte(p + n / 2) << 8) | LoadByte(p + n - 1);
  }
  return FoldedProduct(a ^ kPieceKey ^ (n * kLengthKey), b ^ state);
}

// The hash of `path` exactly as written: the chain over every piece
// between '/', empty ones included, so that n separators make n + 1 pieces.
// Inline, since a property look-up hashes the whole path right after the
// query did.
inline std::size_t HashOfPath(std::string_view path) {
  const char separator = kPathSeparator.front();
  const char* const text = path.data();
  const char* const end = text + path.size();
  PathHashChain chain;
  const char* piece = text;
  for (;;) {
    const char* const pieceEnd = internal::FindByte(text, piece, end, separator);
    chain.Add(std::string_view(piece, static_cast<std::size_t>(pieceEnd - piece)));
    if (pieceEnd == end) return chain.Value();
    piece = pieceEnd + 1;
  }
}

// A look-up key with its hash worked out in advance. `text` is either the
// path itself or, when `needsJoining` is set, a raw slice of a path whose
// components stand for the key once joined with single '/'. Left
// uninitialised by default, so that arrays of keys cost nothing to set up.
struct HashedPath {
  std::string_view text;
  bool needsJoining;
  std::size_t hash;

  // The key for `path` exactly as written.
  static HashedPath Exact(std::string_view path) { return {path, false, HashOfPath(path)}; }

  bool Matches(std::string_view stored) const {
    if (needsJoining) return internal::CompareWithJoined(stored, JoinedComponents{text}) == 0;
    return stored.size() == text.size() &&
           internal::SameBytes(stored.data(), text.data(), text.size());
  }
  // The key as it is stored; allocates.
  std::string ToString() const {
    return needsJoining ? JoinedString(JoinedComponents{text}) : std::string(text);
  }
};

}  // namespace ostra

#endif  // OSTRA_SRC_STATE_PATH_HASH_H_
