// Cutting strings into tokens at the characters of a separator set.

#ifndef OSTRA_SRC_STATE_SPLIT_TOKENS_H_
#define OSTRA_SRC_STATE_SPLIT_TOKENS_H_

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "fast/token_cursor.h"

namespace ostra {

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
    CharTokenCursor tokens(text, separators.front());
    std::string_view token;
    while (tokens.Next(token)) {
      if (!visit(token)) return false;
    }
    return true;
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
