// The classes of characters by which the XML reader cuts a document into
// names, whitespace and numeric references. The scan that runs before the
// reader must cut the text exactly where the reader does, so it uses these;
// a test checks them against the reader's own tables on every byte value.

#ifndef OSTRA_SRC_CONFIG_XML_CHARACTERS_H_
#define OSTRA_SRC_CONFIG_XML_CHARACTERS_H_

#include <array>
#include <cstddef>

namespace ostra {
namespace xml_characters {

// Bits of a byte's entry in kClasses.
enum Class : unsigned char {
  kWhitespace = 1,     // ' ', '\t', '\n', '\r'
  kElementName = 2,    // all but '\0', whitespace, '/', '>' and '?'
  kAttributeName = 4,  // all but '\0', whitespace, '!', '/', '<', '=', '>' and '?'
};

constexpr bool IsWhitespaceByte(unsigned char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

constexpr std::array<unsigned char, 256> MakeClasses() {
  std::array<unsigned char, 256> classes{};
  for (std::size_t i = 0; i < classes.size(); ++i) {
    const auto c = static_cast<unsigned char>(i);
    if (IsWhitespaceByte(c)) {
      classes[i] = kWhitespace;
      continue;
    }
    if (c == '\0' || c == '/' || c == '>' || c == '?') continue;
    classes[i] = kElementName;
    if (c != '!' && c != '<' && c != '=') classes[i] |= kAttributeName;
  }
  return classes;
}

inline constexpr std::array<unsigned char, 256> kClasses = MakeClasses();

// Whether `c` belongs to the class `of`.
constexpr bool InClass(char c, Class of) {
  return (kClasses[static_cast<unsigned char>(c)] & of) != 0;
}

// The value the reader gives a digit of a numeric reference: 0 to 9 for
// '0' to '9' and 10 to 15 for 'a' to 'f' and 'A' to 'F', whatever the
// reference's base; kNotADigit for every other byte.
constexpr unsigned char kNotADigit = 0xFF;
constexpr unsigned char DigitValue(char c) {
  if (c >= '0' && c <= '9') return static_cast<unsigned char>(c - '0');
  if (c >= 'a' && c <= 'f') return static_cast<unsigned char>(c - 'a' + 10);
  if (c >= 'A' && c <= 'F') return static_cast<unsigned char>(c - 'A' + 10);
  return kNotADigit;
}

}  // namespace xml_characters
}  // namespace ostra

#endif  // OSTRA_SRC_CONFIG_XML_CHARACTERS_H_
