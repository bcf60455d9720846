/*
 * Lays out rows as aligned columns and turns strings into quoted values or JSON literals. A table
 * only stores its rows until printing, because a column's width depends on all of them. Sizes are
 * counted in bytes, so a multi-byte UTF-8 character takes more than one place in the padding.
 */
#include "text_output.h"

#include <algorithm>
#include <cstdio>

namespace ostra_features {

void Table::AddRow(std::vector<std::string> cells) { rows_.push_back(std::move(cells)); }

void Table::Print(std::ostream& out) const {
  std::vector<std::size_t> widths;
  for (const auto& row : rows_) {
    // Rows may differ in length; the longest sets the number of columns.
    if (widths.size() < row.size()) widths.resize(row.size(), 0);
    for (std::size_t i = 0; i < row.size(); ++i) widths[i] = std::max(widths[i], row[i].size());
  }
  for (const auto& row : rows_) {
    std::string line;
    for (std::size_t i = 0; i < row.size(); ++i) {
      line += row[i];
      // A 3-byte cell in a column of width 6 gets 6 - 3 + 2 = 5 blanks.
      if (i + 1 < row.size()) line.append(widths[i] - row[i].size() + 2, ' ');
    }
    // For a line of blanks alone the search gives npos, and npos + 1 wraps to 0, so the whole line
    // is erased.
    line.erase(line.find_last_not_of(' ') + 1);
    out << line << '\n';
  }
}

std::string QuoteIfNeeded(const std::string& text) {
  // Without the cast, bytes from 0x80 up would be negative where char is signed and pass for
  // control characters.
  const bool plain = !text.empty() && std::none_of(text.begin(), text.end(), [](char c) {
    return c == ' ' || c == '"' || c == '\\' || static_cast<unsigned char>(c) < 0x20;
  });
  if (plain) return text;
  std::string quoted = "\"";
  for (const char c : text) {
    if (c == '"' || c == '\\') quoted += '\\';
    quoted += c;
  }
  return quoted + "\"";
}

std::string FormatProperties(const ostra::FeaturePropertyList& properties) {
  std::string text;
  for (const ostra::FeatureProperty& property : properties) {
    if (!text.empty()) text += ' ';
    text += QuoteIfNeeded(property.first) + "=" + QuoteIfNeeded(property.second);
  }
  return text;
}

std::string JsonString(const std::string& text) {
  std::string json = "\"";
  for (const char c : text) {
    switch (c) {
      case '"':
        json += "\\\"";
        break;
      case '\\':
        json += "\\\\";
        break;
      case '\n':
        json += "\\n";
        break;
      case '\t':
        json += "\\t";
        break;
      case '\r':
        json += "\\r";
        break;
      default:
        if (static_cast<unsigned char>(c) < 0x20) {
          char escaped[8];
          std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(c));
          json += escaped;
        } else {
          json += c;
        }
    }
  }
  return json + "\"";
}

}  // namespace ostra_features
