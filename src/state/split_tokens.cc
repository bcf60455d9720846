/*
 * Splits text in one pass of Boost's tokenizer, appending as it goes.
 */
#include "state/split_tokens.h"

#include <boost/tokenizer.hpp>

namespace ostra {

void SplitTokens(const std::string& text, std::vector<std::string>& tokens,
                 const std::string& separators) {
  // The empty second set keeps separators from coming back as tokens themselves.
  const boost::char_separator<char> separator(separators.c_str(), "", boost::drop_empty_tokens);
  const boost::tokenizer<boost::char_separator<char>> tokenizer(text, separator);
  for (const std::string& token : tokenizer) tokens.push_back(token);
}

}  // namespace ostra
