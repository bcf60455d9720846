// Where in a document's bytes a rejection stands, and the rejection that
// carries it.

#ifndef OSTRA_SRC_CONFIG_DOCUMENT_POSITION_H_
#define OSTRA_SRC_CONFIG_DOCUMENT_POSITION_H_

#include <cstddef>
#include <cstdint>
#include <string>

#include <boost/property_tree/xml_parser.hpp>

namespace ostra {

// A place in a document: the line is 1 plus the line feeds before it, the
// column 1 plus the code points (UTF-8 lead and ASCII bytes) between the
// line's start and it.
struct TextPosition {
  std::uint64_t line = 0;
  std::uint64_t column = 0;
};

// The position of byte `offset` (at most `size`) of the `size` bytes at
// `text`.
TextPosition PositionAt(const char* text, std::size_t size, std::size_t offset);

// A rejected document whose fault has a known byte offset: an
// xml_parser_error whose line is derived from that offset, so every caller
// that reads the line alone sees the same one.
class DocumentRejection : public boost::property_tree::xml_parser_error {
 public:
  DocumentRejection(const std::string& message, const std::string& fileName,
                    const std::string& text, std::size_t offset);

  std::size_t offset() const { return offset_; }
  const TextPosition& position() const { return position_; }

 private:
  DocumentRejection(const std::string& message, const std::string& fileName, std::size_t offset,
                    const TextPosition& position);

  std::size_t offset_;
  TextPosition position_;
};

}  // namespace ostra

#endif  // OSTRA_SRC_CONFIG_DOCUMENT_POSITION_H_
