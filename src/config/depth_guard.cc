#include "config/depth_guard.h"

#include <cstring>

#include <boost/property_tree/detail/rapidxml.hpp>

namespace ostra {
namespace {

// The reader's own character classes, so the scan splits the text exactly
// where the reader does.
using ReaderTables = boost::property_tree::detail::rapidxml::internal::lookup_tables<0>;

bool IsWhitespace(char c) { return ReaderTables::lookup_whitespace[static_cast<unsigned char>(c)]; }
bool IsNameChar(char c) { return ReaderTables::lookup_node_name[static_cast<unsigned char>(c)]; }
bool IsAttributeNameChar(char c) {
  return ReaderTables::lookup_attribute_name[static_cast<unsigned char>(c)];
}

void SkipWhitespace(const char*& p) {
  while (IsWhitespace(*p)) ++p;
}

void SkipNameChars(const char*& p) {
  while (IsNameChar(*p)) ++p;
}

// Moves `p` past the next occurrence of `terminator`; false at the end of
// the text, where the reader fails with "unexpected end of data".
bool SkipPast(const char*& p, const char* terminator) {
  const std::size_t length = std::strlen(terminator);
  while (std::strncmp(p, terminator, length) != 0) {
    if (*p == '\0') return false;
    ++p;
  }
  p += length;
  return true;
}

bool StartsWith(const char* p, const char* prefix) {
  return std::strncmp(p, prefix, std::strlen(prefix)) == 0;
}

bool IsXmlDeclarationStart(const char* p) {
  return (p[0] == 'x' || p[0] == 'X') && (p[1] == 'm' || p[1] == 'M') &&
         (p[2] == 'l' || p[2] == 'L') && IsWhitespace(p[3]);
}

// After "<!DOCTYPE ": up to the '>' that is not inside brackets.
bool SkipDoctype(const char*& p) {
  while (*p != '>') {
    if (*p == '\0') return false;
    if (*p == '[') {
      ++p;
      int depth = 1;
      while (depth > 0) {
        if (*p == '\0') return false;
        if (*p == '[') ++depth;
        if (*p == ']') --depth;
        ++p;
      }
    } else {
      ++p;
    }
  }
  ++p;
  return true;
}

// After "<!" or "<?": skips a node that holds no elements. False where the
// reader fails.
bool SkipMarkup(const char*& p) {
  if (*p == '?') {
    ++p;
    if (IsXmlDeclarationStart(p)) p += 4;
    return SkipPast(p, "?>");
  }
  // *p == '!'
  if (StartsWith(p, "!--")) {
    p += 3;
    return SkipPast(p, "-->");
  }
  if (StartsWith(p, "![CDATA[")) {
    p += 8;
    return SkipPast(p, "]]>");
  }
  if (StartsWith(p, "!DOCTYPE") && IsWhitespace(p[8])) {
    p += 9;
    return SkipDoctype(p);
  }
  ++p;
  return SkipPast(p, ">");
}

// After the element name: the attributes and the end of the start tag.
// Sets `opens` when the element has content. False where the reader fails.
bool SkipStartTagRest(const char*& p, bool& opens) {
  SkipWhitespace(p);
  while (IsAttributeNameChar(*p)) {
    ++p;
    while (IsAttributeNameChar(*p)) ++p;
    SkipWhitespace(p);
    if (*p != '=') return false;
    ++p;
    SkipWhitespace(p);
    const char quote = *p;
    if (quote != '\'' && quote != '"') return false;
    ++p;
    // References inside the value never end it early: the reader stops
    // only at the quote or the end of the text.
    p = std::strchr(p, quote);
    if (p == nullptr) return false;
    ++p;
    SkipWhitespace(p);
  }
  if (*p == '>') {
    ++p;
    opens = true;
    return true;
  }
  if (p[0] == '/' && p[1] == '>') {
    p += 2;
    opens = false;
    return true;
  }
  return false;
}

// After "</": the end tag, whose name the reader does not compare.
bool SkipEndTag(const char*& p) {
  SkipNameChars(p);
  SkipWhitespace(p);
  if (*p != '>') return false;
  ++p;
  return true;
}

}  // namespace

long FindElementDeeperThan(const char* text, int maxDepth) {
  const char* p = text;
  if (StartsWith(p, "\xEF\xBB\xBF")) p += 3;
  int depth = 0;  // open elements around p
  for (;;) {
    SkipWhitespace(p);
    if (*p == '\0') return -1;
    if (*p != '<') {
      // Text outside every element is an error; inside one it runs to the
      // next '<'.
      if (depth == 0) return -1;
      p = std::strchr(p, '<');
      if (p == nullptr) return -1;
      continue;
    }
    const char* const tagStart = p;
    if (depth > 0 && p[1] == '/') {
      p += 2;
      if (!SkipEndTag(p)) return -1;
      --depth;
      continue;
    }
    ++p;
    if (*p == '?' || *p == '!') {
      if (!SkipMarkup(p)) return -1;
      continue;
    }
    const char* const name = p;
    SkipNameChars(p);
    if (p == name) return -1;
    if (depth + 1 > maxDepth) return static_cast<long>(tagStart - text);
    bool opens = false;
    if (!SkipStartTagRest(p, opens)) return -1;
    if (opens) ++depth;
  }
}

}  // namespace ostra
