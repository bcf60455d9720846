// Cutting strings into tokens at the characters of a separator set.

#ifndef OSTRA_SRC_STATE_SPLIT_TOKENS_H_
#define OSTRA_SRC_STATE_SPLIT_TOKENS_H_

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace ostra {
namespace internal {

// The first byte equal to `byte` in [p, end), or `end`. Where the compiler
// tells a little-endian machine, tests eight bytes at a time: a byte of
// `word ^ pattern` is zero exactly where `word` holds `byte`, and the
// zero-byte test below flags the lowest such byte exactly (it can misflag
// only bytes above a true zero), which is the first in memory.
inline const char* FindByte(const char* p, const char* end, char byte) {
#if defined(__GNUC__) && defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
  constexpr std::uint64_t kLow = 0x0101010101010101u;
  constexpr std::uint64_t kHigh = 0x8080808080808080u;
  const std::uint64_t pattern = kLow * static_cast<unsigned char>(byte);
  while (end - p >= 8) {
    std::uint64_t word;
    std::memcpy(&word, p, sizeof word);
    word ^= pattern;
    const std::uint64_t zeros = (word - kLow) & ~word & kHigh;
    if (zeros != 0) return p + __builtin_ctzll(zeros) / 8;
    p += 8;
  }
#endif
  while (p != end && *p != byte) ++p;
  return p;
}

}  // namespace internal

// Appends to `tokens` every maximal run of characters of `text` that holds
// no character of `separators`, first to last. Each character of
// `separators` separates on its own; empty tokens are never produced and
// nothing is trimmed or case-folded. `tokens` is not emptied first.
//
//   SplitTokens("/a//b/", tokens, "/")      appends "a", "b"
//   SplitTokens(" x ,, y ", tokens, ", ")   appends "x", "y"
//   SplitTokens("x;y", tokens, ", ")        appends "x;y"
//   SplitTokens("", tokens, "/")            appends nothing
void SplitTokens(const std::string& text, std::vector<std::string>& tokens,
                 const std::string& separators);

// Calls `visit(token)` with a view of each token that SplitTokens would
// append for the same text and separators, in the same order, without
// allocating. Stops early and returns false as soon as `visit` returns
// false; returns true otherwise.
template <class Visitor>
bool ForEachToken(std::string_view text, std::string_view separators, Visitor&& visit) {
  if (separators.size() == 1) {
    // Feature paths: their components are short, and a search of eight
    // bytes at a time finds their ends sooner than a library search per
    // component.
    const char separator = separators.front();
    const char* const end = text.data() + text.size();
    const char* p = text.data();
    for (;;) {
      while (p != end && *p == separator) ++p;
      if (p == end) return true;
      const char* const begin = p;
      p = internal::FindByte(p + 1, end, separator);
      if (!visit(std::string_view(begin, static_cast<std::size_t>(p - begin)))) return false;
    }
  }
  std::size_t begin = text.find_first_not_of(separators);
  while (begin != std::string_view::npos) {
    std::size_t end = text.find_first_of(separators, begin);
    if (end == std::string_view::npos) end = text.size();
    if (!visit(text.substr(begin, end - begin))) return false;
    begin = text.find_first_not_of(separators, end);
  }
  return true;
}

}  // namespace ostra

#endif  // OSTRA_SRC_STATE_SPLIT_TOKENS_H_
