// Finding one byte in a text eight bytes at a time, and the tokens between
// runs of one separator character found that way.

#ifndef OSTRA_SRC_LOOKUP_TOKEN_CURSOR_H_
#define OSTRA_SRC_LOOKUP_TOKEN_CURSOR_H_

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace ostra {
namespace internal {

// The first byte equal to `byte` in [p, end), or `end`; `text` is where the
// text that holds [p, end) begins. Where the compiler tells a little-endian
// machine, tests eight bytes at a time, and the last few bytes of a text of
// eight or more through one load that ends at its end, so that no loop over
// single bytes remains: components are short, and the branches of such a
// loop would be mispredicted at every end. A call of memchr per component
// costs more than it saves for the same reason.
inline const char* FindByte(const char* text, const char* p, const char* end, char byte) {
#if defined(__GNUC__) && defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
  constexpr std::uint64_t kLow7 = 0x7f7f7f7f7f7f7f7fu;
  const std::uint64_t pattern = 0x0101010101010101u * static_cast<unsigned char>(byte);
  // 0x80 in exactly the bytes of `word` that equal `byte`.
  const auto matches = [&](std::uint64_t word) {
    word ^= pattern;
    return ~(((word & kLow7) + kLow7) | word | kLow7);
  };
  const auto load = [](const char* at) {
    std::uint64_t word;
    std::memcpy(&word, at, sizeof word);
    return word;
  };
  constexpr std::ptrdiff_t kWord = 8;
  while (end - p >= kWord) {
    const std::uint64_t found = matches(load(p));
    if (found != 0) return p + __builtin_ctzll(found) / 8;
    p += kWord;
  }
  if (p != end && end - text >= kWord) {
    // The bytes before p are the low ones of the word; they do not count.
    const auto before = static_cast<unsigned>(kWord - (end - p));
    const std::uint64_t found = matches(load(end - kWord)) & (~std::uint64_t{0} << (8 * before));
    return found != 0 ? end - kWord + __builtin_ctzll(found) / 8 : end;
  }
#else
  static_cast<void>(text);
#endif
  while (p != end && *p != byte) ++p;
  return p;
}

}  // namespace internal

// The tokens of `text` between runs of one separator character, one at a
// time, first to last: the tokens SplitTokens would append for that
// separator alone. Feature paths are cut this way; their components are
// short, and searching eight bytes at a time finds their ends sooner than a
// library search per component.
class CharTokenCursor {
 public:
  CharTokenCursor(std::string_view text, char separator)
      : text_(text.data()),
        p_(text.data()),
        end_(text.data() + text.size()),
        separator_(separator) {}

  // Sets `token` to the next token and returns true, or returns false when
  // there is none left.
  bool Next(std::string_view& token) {
    while (p_ != end_ && *p_ == separator_) ++p_;
    if (p_ == end_) return false;
    const char* const begin = p_;
    p_ = internal::FindByte(text_, p_ + 1, end_, separator_);
    token = std::string_view(begin, static_cast<std::size_t>(p_ - begin));
    return true;
  }

 private:
  const char* text_;
  const char* p_;
  const char* end_;
  char separator_;
};

}  // namespace ostra

#endif  // OSTRA_SRC_LOOKUP_TOKEN_CURSOR_H_
