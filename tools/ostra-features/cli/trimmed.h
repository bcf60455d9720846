// Text without the blanks around it, as the tool reads the words of its
// files and of documents' attribute values.

#ifndef OSTRA_TOOLS_OSTRA_FEATURES_CLI_TRIMMED_H_
#define OSTRA_TOOLS_OSTRA_FEATURES_CLI_TRIMMED_H_

#include <cstddef>
#include <string>

namespace ostra_features {

// `text` without the spaces, tabs, carriage returns and line feeds at
// either end; empty when it holds nothing else.
inline std::string Trimmed(const std::string& text) {
  const char* blanks = " \t\r\n";
  const std::size_t begin = text.find_first_not_of(blanks);
  if (begin == std::string::npos) return "";
  return text.substr(begin, text.find_last_not_of(blanks) - begin + 1);
}

}  // namespace ostra_features

#endif  // OSTRA_TOOLS_OSTRA_FEATURES_CLI_TRIMMED_H_
