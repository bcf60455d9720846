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

// A printable ASCII byte other than the quote, the backslash and '[':
// every form writes it as it is, and it opens no command, so the loops
// below pass over runs of such bytes without decoding them one by one (a
// document's long attribute values are mostly made of them).
bool PlainByte(char byte) {
  return byte >= 0x20 && byte < 0x7F && byte != '"' && byte != '\\' && byte != '[';
}

struct Range {
  char32_t first;
  char32_t last;
};

bool InRanges(char32_t c, const Range* begin, const Range* end) {
  return std::any_of(begin, end, [c](const Range& r) { return c >= r.first && c <= r.last; });
}

// The characters a terminal obeys or shows as a blank or not at all, past
// the C0 controls and DEL: the C1 controls; the spaces other than ' '; the
// soft hyphen and the Arabic letter mark; the Hangul and Mongolian fillers
// and separators; the zero-width, joining and direction marks, the line
// and paragraph separators, the embeddings, overrides and isolates; the
// invisible operators; the byte-order mark; the interlinear annotation
// marks; the tags. A name holding one looks like a name without it, or
// like another name.
constexpr Range kUnsafe[] = {
    {0x0080, 0x009F}, {0x00A0, 0x00A0}, {0x00AD, 0x00AD},  {0x034F, 0x034F}, {0x061C, 0x061C},
    {0x115F, 0x1160}, {0x1680, 0x1680}, {0x17B4, 0x17B5},  {0x180B, 0x180E}, {0x2000, 0x200F},
    {0x2028, 0x202F}, {0x205F, 0x206F}, {0x3000, 0x3000},  {0x3164, 0x3164}, {0xFEFF, 0xFEFF},
    {0xFFA0, 0xFFA0}, {0xFFF9, 0xFFFB}, {0xE0000, 0xE007F}};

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
  char escaped[16];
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
  // Each cell goes out as it is, not copied into a line first: a cell may
  // hold a value of gigabytes. A line ends at its last character that is
  // not a space.
  for (std::size_t r = 0; r < rows_.size(); ++r) {
    const auto& row = rows_[r];
    std::size_t cells = row.size();
    while (cells > 0 && row[cells - 1].find_first_not_of(' ') == std::string::npos) --cells;
    for (std::size_t i = 0; i < cells; ++i) {
      if (i + 1 < cells) {
        out << row[i] << std::string(widths[i] - cellWidths[r][i] + 2, ' ');
      } else {
        out.write(row[i].data(), static_cast<std::streamsize>(row[i].find_last_not_of(' ') + 1));
      }
    }
    out << '\n';
  }
}

std::size_t DisplayWidth(const std::string& text) {
  std::size_t width = 0;
  for (std::size_t pos = 0; pos < text.size();) {
    // An ASCII byte, control or not, takes one column.
    if (static_cast<unsigned char>(text[pos]) < 0x80) {
      ++width;
      ++pos;
      continue;
    }
    width += ColumnsOf(NextCharacter(text, pos));
  }
  return width;
}

bool NeedsEscapes(const std::string& text) {
  for (std::size_t pos = 0; pos < text.size();) {
    if (PlainByte(text[pos])) {
      ++pos;
      continue;
    }
    const char32_t c = NextCharacter(text, pos);
    if (c == kNotUtf8 || IsControl(c)) return true;
  }
  return false;
}

bool Unsafe(char32_t c) {
  return IsControl(c) || InRanges(c, std::begin(kUnsafe), std::end(kUnsafe));
}

namespace {

// The forms of the one rule: quoted text, a whole message, a JSON string.
enum class EscapeForm { kQuoted, kInert, kJson };

std::string JsonUnit(char32_t c) {
  if (c <= 0xFFFF) return HexByte("\\u%04x", static_cast<unsigned>(c));
  const char32_t above = c - 0x10000;
  return HexByte("\\u%04x", static_cast<unsigned>(0xD800 + (above >> 10))) +
         HexByte("\\u%04x", static_cast<unsigned>(0xDC00 + (above & 0x3FF)));
}

// How `c`, whose first byte is `byte`, is written in `form`; empty when it
// is written as it is.
std::string EscapeOf(char32_t c, unsigned char byte, EscapeForm form) {
  if ((c == '"' || c == '\\') && form != EscapeForm::kInert)
    return std::string("\\") + static_cast<char>(c);
  if (c == '\n') return "\\n";
  if (c == '\t') return "\\t";
  if (c == '\r') return "\\r";
  if (form == EscapeForm::kJson) {
    if (c == kNotUtf8) return "\\ufffd";
    return Unsafe(c) ? JsonUnit(c) : std::string();
  }
  if (c == kNotUtf8 || IsControl(c)) return HexByte("\\x%02x", byte);
  if (!Unsafe(c)) return std::string();
  return c > 0xFFFF ? HexByte("\\U%08x", static_cast<unsigned>(c))
                    : HexByte("\\u%04x", static_cast<unsigned>(c));
}

// Whether the character at `at` is the '[' of "##[", which a CI runner
// reads as a command wherever a line holds it.
bool OpensOldCommand(const std::string& text, std::size_t at) {
  return text[at] == '[' && at >= 2 && text[at - 1] == '#' && text[at - 2] == '#';
}

// Whether `text` starts, after blanks, with "::", a CI runner's command
// at the start of a line.
bool StartsCommand(const std::string& text) {
  const std::size_t first = text.find_first_not_of(' ');
  return first != std::string::npos && text.compare(first, 2, "::") == 0;
}

std::string Escaped(const std::string& text, EscapeForm form) {
  std::string escaped;
  escaped.reserve(text.size());
  const std::size_t command = form == EscapeForm::kInert && StartsCommand(text)
                                  ? text.find_first_not_of(' ')
                                  : std::string::npos;
  for (std::size_t pos = 0; pos < text.size();) {
    std::size_t plain = pos;
    while (plain < text.size() && plain != command && PlainByte(text[plain])) ++plain;
    if (plain != pos) {
      escaped.append(text, pos, plain - pos);
      pos = plain;
      continue;
    }
    const std::size_t start = pos;
    const char32_t c = NextCharacter(text, pos);
    std::string escape = EscapeOf(c, static_cast<unsigned char>(text[start]), form);
    if (escape.empty() && OpensOldCommand(text, start)) {
      escape = form == EscapeForm::kJson ? "\\u005b" : "\\x5b";
    } else if (escape.empty() && start == command) {
      escape = "\\x3a";
    }
    if (escape.empty()) {
      escaped.append(text, start, pos - start);
    } else {
      escaped += escape;
    }
  }
  return escaped;
}

}  // namespace

std::string EscapedInQuotes(const std::string& text) {
  return "\"" + Escaped(text, EscapeForm::kQuoted) + "\"";
}

std::string Inert(const std::string& text) { return Escaped(text, EscapeForm::kInert); }

bool HiddenInTable(const std::string& text) {
  if (text.empty()) return false;
  if (text.front() == ' ' || text.back() == ' ' || StartsCommand(text)) return true;
  for (std::size_t pos = 0; pos < text.size();) {
    if (PlainByte(text[pos])) {
      ++pos;
      continue;
    }
    const std::size_t start = pos;
    const char32_t c = NextCharacter(text, pos);
    if (c == kNotUtf8 || Unsafe(c) || OpensOldCommand(text, start)) return true;
  }
  return false;
}

bool HoldsUnseenCharacter(const std::string& text) {
  for (std::size_t pos = 0; pos < text.size();) {
    const char32_t c = NextCharacter(text, pos);
    if (c == kNotUtf8 || Unsafe(c)) return true;
  }
  return false;
}

std::string ShowName(const std::string& text) {
  return HiddenInTable(text) ? EscapedInQuotes(text) : text;
}

std::string Quoted(const std::string& text) {
  return HiddenInTable(text) ? EscapedInQuotes(text) : "'" + text + "'";
}

namespace {

bool PlainForQuoting(const std::string& text) {
  return !text.empty() && !HiddenInTable(text) && text.find_first_of(" \"\\") == std::string::npos;
}

// QuoteIfNeeded(text) appended to `out`, without a copy of a plain text.
void AppendQuotedIfNeeded(const std::string& text, std::string& out) {
  if (PlainForQuoting(text)) {
    out += text;
  } else {
    out += EscapedInQuotes(text);
  }
}

}  // namespace

std::string QuoteIfNeeded(const std::string& text) {
  return PlainForQuoting(text) ? text : EscapedInQuotes(text);
}

std::string FormatProperties(const ostra::FeaturePropertyList& properties) {
  // Sized at once, so that a long value is copied once.
  std::size_t size = 0;
  for (const ostra::FeatureProperty& property : properties) {
    size += property.first.size() + property.second.size() + 2;
  }
  std::string text;
  text.reserve(size);
  for (const ostra::FeatureProperty& property : properties) {
    if (!text.empty()) text += ' ';
    AppendQuotedIfNeeded(property.first, text);
    text += '=';
    AppendQuotedIfNeeded(property.second, text);
  }
  return text;
}

std::string JsonString(const std::string& text) {
  return "\"" + Escaped(text, EscapeForm::kJson) + "\"";
}

std::string GithubEscaped(const std::string& text, bool property) {
  std::string escaped;
  for (const char c : Inert(text)) {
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

std::string ErrorLine(const std::string& source, unsigned line, const std::string& reason) {
  return "ostra-features: " + ShowName(source) + (line != 0 ? ":" + std::to_string(line) : "") +
         ": error: " + Inert(reason) + "\n";
}

std::string CsvField(const std::string& text) {
  const bool formula = !text.empty() && std::string("=+-@\t\r").find(text[0]) != std::string::npos;
  const std::string cell = formula ? "'" + text : text;
  if (cell.find_first_of(",\"\r\n") == std::string::npos) return cell;
  std::string quoted = "\"";
  for (const char c : cell) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  return quoted + "\"";
}

}  // namespace ostra_features
