#include "cli/text_output.h"

#include <algorithm>
#include <cstdio>
#include <iterator>

namespace ostra_features {
namespace {

constexpr char32_t kNotUtf8 = 0xFFFFFFFF;

// What the first byte of a multi-byte UTF-8 sequence says: the length of
// the sequence (0 when it is no first byte), the character's bits it holds,
// and the smallest character of that length, below which the form is an
// overlong one.
struct LeadByte {
  std::size_t length;
  char32_t bits;
  char32_t smallest;
};

LeadByte LeadByteOf(unsigned char lead) {
  if (lead >= 0xC2 && lead <= 0xDF) return {2, static_cast<char32_t>(lead & 0x1F), 0x80};
  if (lead >= 0xE0 && lead <= 0xEF) return {3, static_cast<char32_t>(lead & 0x0F), 0x800};
  if (lead >= 0xF0 && lead <= 0xF4) return {4, static_cast<char32_t>(lead & 0x07), 0x10000};
  return {0, 0, 0};
}

// The character that starts at `text[pos]`, with `pos` moved past it; a
// byte that starts no well-formed UTF-8 sequence (overlong forms and
// surrogates included) gives kNotUtf8 and moves one byte.
char32_t NextCharacter(const std::string& text, std::size_t& pos) {
  const auto byte = [&](std::size_t at) { return static_cast<unsigned char>(text[at]); };
  const unsigned char lead = byte(pos);
  if (lead < 0x80) {
    ++pos;
    return lead;
  }
  const LeadByte start = LeadByteOf(lead);
  const std::size_t length = start.length;
  char32_t value = start.bits;
  if (length == 0 || pos + length > text.size()) {
    ++pos;
    return kNotUtf8;
  }
  for (std::size_t i = 1; i < length; ++i) {
    const unsigned char next = byte(pos + i);
    if ((next & 0xC0) != 0x80) {
      ++pos;
      return kNotUtf8;
    }
    value = (value << 6) | (next & 0x3F);
  }
  if (value < start.smallest || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
    ++pos;
    return kNotUtf8;
  }
  pos += length;
  return value;
}

bool IsControl(char32_t c) { return c < 0x20 || c == 0x7F; }

// Characters a terminal shows as a blank or not at all: the spaces other
// than ' ', the zero-width and direction marks, the byte-order mark, the
// soft hyphen. A name holding one looks like a name without it.
bool IsInvisible(char32_t c) {
  return c == 0x00A0 || c == 0x00AD || c == 0x1680 || (c >= 0x2000 && c <= 0x200F) ||
         (c >= 0x2028 && c <= 0x202F) || (c >= 0x205F && c <= 0x2064) || c == 0x3000 || c == 0xFEFF;
}

struct Range {
  char32_t first;
  char32_t last;
};

bool InRanges(char32_t c, const Range* begin, const Range* end) {
  return std::any_of(begin, end, [c](const Range& r) { return c >= r.first && c <= r.last; });
}

// The East Asian wide and full-width blocks, which terminals show two
// columns wide.
constexpr Range kWide[] = {{0x1100, 0x115F},   {0x2E80, 0x303E},   {0x3041, 0x33FF},
                           {0x3400, 0x4DBF},   {0x4E00, 0x9FFF},   {0xA000, 0xA4CF},
                           {0xAC00, 0xD7A3},   {0xF900, 0xFAFF},   {0xFE30, 0xFE4F},
                           {0xFF00, 0xFF60},   {0xFFE0, 0xFFE6},   {0x1F300, 0x1F64F},
                           {0x1F900, 0x1F9FF}, {0x20000, 0x2FFFD}, {0x30000, 0x3FFFD}};
// Combining marks and zero-width characters, which take no column.
constexpr Range kZeroWidth[] = {
    {0x0300, 0x036F}, {0x200B, 0x200F}, {0x20D0, 0x20FF}, {0xFE00, 0xFE0F}, {0xFE20, 0xFE2F}};

std::size_t ColumnsOf(char32_t c) {
  if (c == kNotUtf8) return 1;
  if (InRanges(c, std::begin(kZeroWidth), std::end(kZeroWidth))) return 0;
  return InRanges(c, std::begin(kWide), std::end(kWide)) ? 2 : 1;
}

std::string HexByte(const char* format, unsigned value) {
  char escaped[8];
  std::snprintf(escaped, sizeof escaped, format, value);
  return escaped;
}

}  // namespace

void Table::AddRow(std::vector<std::string> cells) { rows_.push_back(std::move(cells)); }

void Table::Print(std::ostream& out) const {
  std::vector<std::vector<std::size_t>> cellWidths;
  std::vector<std::size_t> widths;
  for (const auto& row : rows_) {
    if (widths.size() < row.size()) widths.resize(row.size(), 0);
    std::vector<std::size_t> rowWidths;
    for (std::size_t i = 0; i < row.size(); ++i) {
      rowWidths.push_back(DisplayWidth(row[i]));
      widths[i] = std::max(widths[i], rowWidths.back());
    }
    cellWidths.push_back(std::move(rowWidths));
  }
  std::string line;
  for (std::size_t r = 0; r < rows_.size(); ++r) {
    const auto& row = rows_[r];
    line.clear();
    for (std::size_t i = 0; i < row.size(); ++i) {
      line += row[i];
      if (i + 1 < row.size()) line.append(widths[i] - cellWidths[r][i] + 2, ' ');
    }
    line.erase(line.find_last_not_of(' ') + 1);
    line += '\n';
    out << line;
  }
}

std::size_t DisplayWidth(const std::string& text) {
  std::size_t width = 0;
  for (std::size_t pos = 0; pos < text.size();) width += ColumnsOf(NextCharacter(text, pos));
  return width;
}

bool NeedsEscapes(const std::string& text) {
  for (std::size_t pos = 0; pos < text.size();) {
    const char32_t c = NextCharacter(text, pos);
    if (c == kNotUtf8 || IsControl(c)) return true;
  }
  return false;
}

namespace {

// `text` in double quotes, with '"', '\\', newline, tab and carriage return
// escaped by a backslash, and every other character for which
// `escapeOther(c, byte)` gives a non-empty text replaced by that text;
// `byte` is the character's first byte.
template <class EscapeOther>
std::string InQuotes(const std::string& text, EscapeOther escapeOther) {
  std::string quoted = "\"";
  for (std::size_t pos = 0; pos < text.size();) {
    const std::size_t start = pos;
    const char32_t c = NextCharacter(text, pos);
    if (c == '"' || c == '\\') {
      quoted += '\\';
      quoted += static_cast<char>(c);
    } else if (c == '\n') {
      quoted += "\\n";
    } else if (c == '\t') {
      quoted += "\\t";
    } else if (c == '\r') {
      quoted += "\\r";
    } else if (const std::string escape = escapeOther(c, static_cast<unsigned char>(text[start]));
               !escape.empty()) {
      quoted += escape;
    } else {
      quoted.append(text, start, pos - start);
    }
  }
  return quoted + "\"";
}

}  // namespace

std::string EscapedInQuotes(const std::string& text) {
  return InQuotes(text, [](char32_t c, unsigned char byte) {
    if (IsInvisible(c)) return HexByte("\\u%04x", static_cast<unsigned>(c));
    return c == kNotUtf8 || IsControl(c) ? HexByte("\\x%02x", byte) : std::string();
  });
}

bool HiddenInTable(const std::string& text) {
  if (text.empty()) return false;
  if (text.front() == ' ' || text.back() == ' ') return true;
  for (std::size_t pos = 0; pos < text.size();) {
    const char32_t c = NextCharacter(text, pos);
    if (c == kNotUtf8 || IsControl(c) || IsInvisible(c)) return true;
  }
  return false;
}

std::string ShowName(const std::string& text) {
  return HiddenInTable(text) ? EscapedInQuotes(text) : text;
}

std::string Quoted(const std::string& text) {
  return HiddenInTable(text) ? EscapedInQuotes(text) : "'" + text + "'";
}

std::string QuoteIfNeeded(const std::string& text) {
  const bool plain =
      !text.empty() && !HiddenInTable(text) && text.find_first_of(" \"\\") == std::string::npos;
  return plain ? text : EscapedInQuotes(text);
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
  return InQuotes(text, [](char32_t c, unsigned char) {
    if (c == kNotUtf8) return std::string("\\ufffd");
    return c < 0x20 ? HexByte("\\u%04x", static_cast<unsigned>(c)) : std::string();
  });
}

std::string GithubEscaped(const std::string& text, bool property) {
  std::string escaped;
  for (const char c : text) {
    if (c == '%') {
      escaped += "%25";
    } else if (c == '\r') {
      escaped += "%0D";
    } else if (c == '\n') {
      escaped += "%0A";
    } else if (property && c == ':') {
      escaped += "%3A";
    } else if (property && c == ',') {
      escaped += "%2C";
    } else {
      escaped += c;
    }
  }
  return escaped;
}

}  // namespace ostra_features
