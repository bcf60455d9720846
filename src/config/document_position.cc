/*
 * Turns a byte offset into a line and column by counting from the start of the text, and builds
 * the rejection that carries them.
 */
#include "config/document_position.h"

#include <algorithm>

namespace ostra {

TextPosition PositionAt(const char* text, std::size_t size, std::size_t offset) {
  offset = std::min(offset, size);
  const char* const end = text + offset;
  const char* lineStart = text;
  TextPosition position;
  position.line = 1;
  for (const char* p = text; p != end; ++p) {
    if (*p == '\n') {
      ++position.line;
      lineStart = p + 1;
    }
  }
  position.column = 1;
  for (const char* p = lineStart; p != end; ++p) {
    // Continuation bytes (10xxxxxx) add no column, so a two-byte character at the line's start
    // moves it from 1 to 2.
    if ((static_cast<unsigned char>(*p) & 0xC0) != 0x80) ++position.column;
  }
  return position;
}

DocumentRejection::DocumentRejection(const std::string& message, const std::string& fileName,
                                     const std::string& text, std::size_t offset)
    : DocumentRejection(message, fileName, offset, PositionAt(text.data(), text.size(), offset)) {}

// The base is initialized before position_, so the finished position comes in as a parameter to
// give it the line.
DocumentRejection::DocumentRejection(const std::string& message, const std::string& fileName,
                                     std::size_t offset, const TextPosition& position)
    : xml_parser_error(message, fileName, static_cast<unsigned long>(position.line)),
      offset_(offset),
      position_(position) {}

}  // namespace ostra
