// Hashing of feature paths: a whole path in one pass over its bytes, and
// the ancestors of a queried path one after the other, each going on from
// the one before.

#ifndef OSTRA_SRC_LOOKUP_PATH_HASH_H_
#define OSTRA_SRC_LOOKUP_PATH_HASH_H_

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "lookup/feature_path.h"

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

// The hash of a path is a hash of its bytes, taken sixteen at a time from
// the first, so that a whole path is hashed without looking for its '/'.
// The bytes of a prefix are the first bytes of the path, so the prefixes of
// one text are hashed shortest first by going on from the blocks already
// taken in (PrefixHasher); an ancestor made of components that stood apart
// in the queried path is hashed from its components joined with single
// '/' (JoinedPathHasher), exactly as the stored path it names: "a/b" built
// from "/a//b/c" hashes as the stored "a/b".
namespace internal {

constexpr std::size_t kHashBlock = 16;
constexpr std::uint64_t kHashSeed = 0x9e3779b97f4a7c15u;
constexpr std::uint64_t kBlockKey = 0xa0761d6478bd642fu;
constexpr std::uint64_t kLengthKey = 0xe7037ed1a0b428dbu;

inline std::uint64_t AbsorbBlock(std::uint64_t state, const char* block) {
  return FoldedProduct(Load8(block) ^ kBlockKey, Load8(block + 8) ^ state);
}

// The hash of a text of `length` bytes whose blocks before the last
// `tailSize` bytes (1 to kHashBlock of them, none for the empty text) left
// `state`. The tail is read within its own bytes, through overlapping
// loads; the length tells the overlaps apart.
inline std::size_t FinishHash(std::uint64_t state, const char* tail, std::size_t tailSize,
                              std::size_t length) {
  std::uint64_t a = 0;
  std::uint64_t b = 0;
  if (tailSize > 8) {
    a = Load8(tail);
    b = Load8(tail + tailSize - 8);
  } else if (tailSize >= 4) {
    a = (Load4(tail) << 32) | Load4(tail + tailSize - 4);
  } else if (tailSize > 0) {
    a = (LoadByte(tail) << 16) | (LoadByte(tail + tailSize / 2) << 8) |
        LoadByte(tail + tailSize - 1);
  }
  return static_cast<std::size_t>(FoldedProduct(a ^ kBlockKey ^ (length * kLengthKey), b ^ state));
}

}  // namespace internal

// Hashes of the prefixes of one text, asked for shortest first: each goes
// on from the blocks the one before took in.
class PrefixHasher {
 public:
  explicit PrefixHasher(const char* text) : text_(text) {}

  // The hash of the first `length` bytes; `length` is at least that of the
  // call before.
  std::size_t Of(std::size_t length) {
    while (length - absorbed_ > internal::kHashBlock) {
      state_ = internal::AbsorbBlock(state_, text_ + absorbed_);
      absorbed_ += internal::kHashBlock;
    }
    return internal::FinishHash(state_, text_ + absorbed_, length - absorbed_, length);
  }

 private:
  const char* text_;
  std::size_t absorbed_ = 0;
  std::uint64_t state_ = internal::kHashSeed;
};

// The hash of the text made of the pieces added so far, one after the
// other, without building that text. Copies each byte once into a block;
// used only for ancestors behind leading or doubled '/'.
class JoinedPathHasher {
 public:
  void Add(std::string_view piece) {
    for (const char c : piece) {
      if (pendingSize_ == internal::kHashBlock) {
        state_ = internal::AbsorbBlock(state_, pending_);
        pendingSize_ = 0;
      }
      pending_[pendingSize_++] = c;
    }
    length_ += piece.size();
  }
  std::size_t Value() const {
    return internal::FinishHash(state_, pending_, pendingSize_, length_);
  }

 private:
  std::uint64_t state_ = internal::kHashSeed;
  std::size_t length_ = 0;
  std::size_t pendingSize_ = 0;
  char pending_[internal::kHashBlock] = {};
};

// The hash of `path` exactly as written.
inline std::size_t HashOfPath(std::string_view path) {
  return PrefixHasher(path.data()).Of(path.size());
}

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
    if (needsJoining) return EqualsJoinedForm(stored, text);
    return stored.size() == text.size() &&
           internal::SameBytes(stored.data(), text.data(), text.size());
  }
  // The key as it is stored; allocates.
  std::string ToString() const { return needsJoining ? JoinedForm(text) : std::string(text); }
};

}  // namespace ostra

#endif  // OSTRA_SRC_LOOKUP_PATH_HASH_H_
