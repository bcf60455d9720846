#include "state/path_hash.h"

#include <cstring>

namespace ostra {
namespace {

constexpr std::uint64_t kPieceKey = 0xa0761d6478bd642fu;
constexpr std::uint64_t kLengthKey = 0xe7037ed1a0b428dbu;

// The two halves of the 128-bit product folded together: every bit of
// either factor reaches every bit of the result.
std::uint64_t FoldedProduct(std::uint64_t a, std::uint64_t b) {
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

std::uint64_t Load8(const char* p) {
  std::uint64_t word;
  std::memcpy(&word, p, sizeof word);
  return word;
}

std::uint64_t Load4(const char* p) {
  std::uint32_t word;
  std::memcpy(&word, p, sizeof word);
  return word;
}

std::uint64_t Byte(const char* p) { return static_cast<unsigned char>(*p); }

}  // namespace

// Reads only the bytes of the piece itself, never its neighbours: the same
// piece must hash alike wherever it stands, in a stored path or in a
// queried one with other separators around it.
std::uint64_t PathHashChain::AbsorbPiece(std::uint64_t state, std::string_view piece) {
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
    a = (Byte(p) << 16) | (Byte(p + n / 2) << 8) | Byte(p + n - 1);
  }
  return FoldedProduct(a ^ kPieceKey ^ (n * kLengthKey), b ^ state);
}

std::size_t HashOfPath(std::string_view path) {
  PathHashChain chain;
  const char separator = kPathSeparator.front();
  std::size_t begin = 0;
  for (;;) {
    const std::size_t end = path.find(separator, begin);
    if (end == std::string_view::npos) break;
    chain.Add(path.substr(begin, end - begin));
    begin = end + 1;
  }
  chain.Add(path.substr(begin));
  return chain.Value();
}

}  // namespace ostra
