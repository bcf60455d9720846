// One pass over a configuration document's text that follows the XML
// reader's own rules (comments, CDATA, declarations, quoting, text) and
// reports what the reader would meet, before the reader sees the text.
// Checks that must agree with the reader listen to this one walk instead of
// scanning the text again.

#ifndef OSTRA_SRC_CONFIG_DOCUMENT_SCANNER_H_
#define OSTRA_SRC_CONFIG_DOCUMENT_SCANNER_H_

#include <cstddef>
#include <cstdint>

namespace ostra {

// The last Unicode code point. The reader rejects a numeric character
// reference above it.
constexpr std::uint32_t kLastCodePoint = 0x10FFFF;

// Text that the reader decodes as a numeric character reference: "&#" and
// digits, or "&#x" and hexadecimal digits, then ';'. The reader takes the
// letters a-f and A-F as digits after "&#" too, and decodes "&#;" and "&#x;"
// as character 0.
struct NumericReference {
  std::size_t offset = 0;  // of the '&'
  std::size_t length = 0;  // up to and including the ';'
  // Whether the text between "&#" (or "&#x") and ';' is a number in the
  // reference's base: at least one digit, and only 0-9 after "&#".
  bool isNumber = false;
  // The value of the digits, as the reader reads them, but held at
  // kLastCodePoint + 1 once it grows past kLastCodePoint, so that no count of
  // digits can wrap it around.
  std::uint32_t value = 0;
};

// Whether the reader decodes the named reference "&`name`;" into its
// character: true for the five names XML predefines, false for every other
// name (declared in a DTD or not), whose reference the reader keeps as
// written.
bool IsExpandedNamedReference(const char* name, std::size_t length);

// Hears what ScanDocument finds, in document order. Each call returns
// whether the scan goes on; false ends it at once.
class DocumentScanListener {
 public:
  // The start tag of an element: `offset` of its '<', `nameLength` the
  // length of the name that follows it, `depth` its level (the root element
  // is at depth 1).
  virtual bool OnElementStart(std::size_t offset, std::size_t nameLength, int depth) = 0;
  // An end tag: `offset` of its "</", `nameLength` the length of the name
  // after it, `depth` the level of the element it closes. The reader does
  // not compare the name with the element's: any end tag closes the
  // innermost open element.
  virtual bool OnElementEnd(std::size_t offset, std::size_t nameLength, int depth) = 0;
  // An attribute of the start tag last reported: `offset` of its name,
  // `nameLength` the length of that name.
  virtual bool OnAttribute(std::size_t offset, std::size_t nameLength) {
    static_cast<void>(offset);
    static_cast<void>(nameLength);
    return true;
  }
  // A numeric character reference in an attribute value or in text.
  virtual bool OnNumericReference(const NumericReference& reference) = 0;
  // A named reference ("&name;") in an attribute value or in text:
  // `offset` of its '&', `length` up to and including its ';'. The reader
  // decodes the five XML predefines (amp, lt, gt, quot, apos; see
  // IsExpandedNamedReference) and keeps every other one as written.
  virtual bool OnNamedReference(std::size_t offset, std::size_t length) {
    static_cast<void>(offset);
    static_cast<void>(length);
    return true;
  }
  // A run of text inside an element: `offset` of its first character that
  // is not whitespace (of the '<' of a CDATA section, which the reader
  // keeps as a run of its own), `depth` the level of the element that
  // holds it.
  virtual bool OnText(std::size_t offset, int depth) {
    static_cast<void>(offset);
    static_cast<void>(depth);
    return true;
  }

 protected:
  ~DocumentScanListener() = default;
};

// Scans the NUL-terminated document `text` the way the XML reader parses
// it. The scan ends at the end of the text, where a listener asks it to, or
// where the reader would reject the document on structural grounds (text
// outside every element, a broken tag, an unterminated comment or
// reference, ...), since the reader meets nothing after that point. Runs in
// linear time and constant space; allocates nothing.
//
//   "<a x='&#233;'><b/>&#x41;</a>" reports: element 0 at depth 1, reference
//   at 6 (value 233), element 14 at depth 2, reference at 18 (value 0x41),
//   end tag 24 closing depth 1.
void ScanDocument(const char* text, DocumentScanListener& listener);

}  // namespace ostra

#endif  // OSTRA_SRC_CONFIG_DOCUMENT_SCANNER_H_
