// Cutting strings into tokens at the characters of a separator set.

#ifndef OSTRA_SRC_STATE_SPLIT_TOKENS_H_
#define OSTRA_SRC_STATE_SPLIT_TOKENS_H_

#include <string>
#include <vector>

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

}  // namespace ostra

#endif  // OSTRA_SRC_STATE_SPLIT_TOKENS_H_
