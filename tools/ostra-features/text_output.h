// Formatting helpers: aligned tables, quoted values and JSON strings.

#ifndef OSTRA_TOOLS_OSTRA_FEATURES_TEXT_OUTPUT_H_
#define OSTRA_TOOLS_OSTRA_FEATURES_TEXT_OUTPUT_H_

#include <ostream>
#include <string>
#include <vector>

#include "ostra/feature_manager.h"

namespace ostra_features {

// Rows of cells printed with every column but the last padded to its widest
// cell and two spaces between columns; trailing blanks are dropped.
class Table {
 public:
  void AddRow(std::vector<std::string> cells);
  void Print(std::ostream& out) const;

 private:
  std::vector<std::vector<std::string>> rows_;
};

// `text` as is when it is a plain word, otherwise in double quotes with '"'
// and '\' escaped, so that values with blanks or nothing at all stay
// visible.
std::string QuoteIfNeeded(const std::string& text);

// name=value pairs separated by one space, values through QuoteIfNeeded.
std::string FormatProperties(const ostra::FeaturePropertyList& properties);

// `text` as a JSON string literal. Control characters are escaped; other
// bytes pass through unchanged.
std::string JsonString(const std::string& text);

}  // namespace ostra_features

#endif  // OSTRA_TOOLS_OSTRA_FEATURES_TEXT_OUTPUT_H_
