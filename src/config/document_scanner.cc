#include "config/document_scanner.h"

#include <cstring>
#include <initializer_list>

#include "config/xml_characters.h"

namespace ostra {
namespace {

using xml_characters::DigitValue;
using xml_characters::InClass;
using xml_characters::kNotADigit;

bool IsWhitespace(char c) { return InClass(c, xml_characters::kWhitespace); }
bool IsAttributeNameChar(char c) { return InClass(c, xml_characters::kAttributeName); }

// Moves `p` past the run of characters of class `of`. No class holds '\0',
// so the run ends at the end of the text at the latest.
void SkipRun(const char*& p, xml_characters::Class of) {
  while (InClass(*p, of)) ++p;
}

void SkipWhitespace(const char*& p) { SkipRun(p, xml_characters::kWhitespace); }

void SkipNameChars(const char*& p) { SkipRun(p, xml_characters::kElementName); }

void SkipAttributeNameChars(const char*& p) { SkipRun(p, xml_characters::kAttributeName); }

// The characters of an XML name, as far as a reference's name needs them:
// ASCII letters, digits, '_', ':', '-', '.', and every byte of a non-ASCII
// character.
bool IsReferenceNameChar(char c) {
  const auto byte = static_cast<unsigned char>(c);
  return (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') ||
         (byte >= '0' && byte <= '9') || byte == '_' || byte == ':' || byte == '-' || byte == '.' ||
         byte >= 0x80;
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

// After "</": the end tag, whose name the reader does not compare; sets
// `nameLength` to the length of the name.
bool SkipEndTag(const char*& p, std::size_t& nameLength) {
  const char* const name = p;
  SkipNameChars(p);
  nameLength = static_cast<std::size_t>(p - name);
  SkipWhitespace(p);
  if (*p != '>') return false;
  ++p;
  return true;
}

// Reads the digits of a numeric reference as the reader does: after "&#" in
// base 10, after "&#x" in base 16, in both taking a-f and A-F as digits.
// `p` stands on the '&' and is left on the first character after the digits,
// where the reader wants the ';'.
NumericReference ReadNumericReference(const char*& p, const char* text) {
  NumericReference reference;
  reference.offset = static_cast<std::size_t>(p - text);
  const bool hex = p[2] == 'x';
  const std::uint32_t base = hex ? 16 : 10;
  p += hex ? 3 : 2;
  const char* const digits = p;
  // Past kLastCodePoint the exact value no longer matters; holding it there
  // keeps any number of digits from wrapping it back into range.
  constexpr std::uint32_t kBeyondUnicode = kLastCodePoint + 1;
  bool digitsFitBase = true;
  for (unsigned char digit = DigitValue(*p); digit != kNotADigit; digit = DigitValue(*++p)) {
    if (digit >= base) digitsFitBase = false;
    reference.value = reference.value * base + digit;
    if (reference.value > kBeyondUnicode) reference.value = kBeyondUnicode;
  }
  reference.isNumber = p != digits && digitsFitBase;
  return reference;
}

// The scan proper. Each step returns false where the scan ends: the reader
// rejects the text there, or the listener asked to stop.
class Scanner {
 public:
  Scanner(const char* text, DocumentScanListener& listener)
      : text_(text), p_(text), listener_(listener) {}

  void Run() {
    if (StartsWith(p_, "\xEF\xBB\xBF")) p_ += 3;
    while (Step()) {
    }
  }

 private:
  // One node of the document: markup, an element's start or end tag, or a
  // run of text.
  bool Step() {
    SkipWhitespace(p_);
    if (*p_ == '\0') return false;
    if (*p_ != '<') return Text();
    const char* const tagStart = p_;
    if (depth_ > 0 && p_[1] == '/') {
      p_ += 2;
      std::size_t nameLength = 0;
      if (!SkipEndTag(p_, nameLength)) return false;
      if (!listener_.OnElementEnd(static_cast<std::size_t>(tagStart - text_), nameLength, depth_)) {
        return false;
      }
      --depth_;
      return true;
    }
    ++p_;
    if (*p_ == '?' || *p_ == '!') {
      // The reader keeps a CDATA section as a run of text of its own.
      if (depth_ > 0 && StartsWith(p_, "![CDATA[") &&
          !listener_.OnText(static_cast<std::size_t>(tagStart - text_), depth_)) {
        return false;
      }
      return SkipMarkup(p_);
    }
    const char* const name = p_;
    SkipNameChars(p_);
    if (p_ == name) return false;
    if (!listener_.OnElementStart(static_cast<std::size_t>(tagStart - text_),
                                  static_cast<std::size_t>(p_ - name), depth_ + 1)) {
      return false;
    }
    bool opens = false;
    if (!StartTagRest(opens)) return false;
    if (opens) ++depth_;
    return true;
  }

  // Text outside every element is an error; inside one it runs to the next
  // '<', and the reader decodes its references before it looks further.
  bool Text() {
    if (depth_ == 0) return false;
    if (!listener_.OnText(static_cast<std::size_t>(p_ - text_), depth_)) return false;
    const char* const end = std::strchr(p_, '<');
    if (!References(end != nullptr ? end : p_ + std::strlen(p_))) return false;
    if (end == nullptr) return false;
    p_ = end;
    return true;
  }

  // After the element name: the attributes and the end of the start tag.
  // Sets `opens` when the element has content.
  bool StartTagRest(bool& opens) {
    SkipWhitespace(p_);
    while (IsAttributeNameChar(*p_)) {
      const char* const name = p_;
      SkipAttributeNameChars(p_);
      if (!listener_.OnAttribute(static_cast<std::size_t>(name - text_),
                                 static_cast<std::size_t>(p_ - name))) {
        return false;
      }
      SkipWhitespace(p_);
      if (*p_ != '=') return false;
      ++p_;
      SkipWhitespace(p_);
      const char quote = *p_;
      if (quote != '\'' && quote != '"') return false;
      ++p_;
      // The value runs to the quote whatever it holds; the reader decodes
      // its references before it looks for the quote.
      const char* const end = std::strchr(p_, quote);
      if (!References(end != nullptr ? end : p_ + std::strlen(p_))) return false;
      if (end == nullptr) return false;
      p_ = end + 1;
      SkipWhitespace(p_);
    }
    if (*p_ == '>') {
      ++p_;
      opens = true;
      return true;
    }
    if (p_[0] == '/' && p_[1] == '>') {
      p_ += 2;
      opens = false;
      return true;
    }
    return false;
  }

  // Reports the numeric references in [p_, end), a value or a run of text,
  // and leaves p_ at `end`. A reference that ';' does not close ends the
  // scan: the reader fails there with "expected ;".
  bool References(const char* end) {
    while (const void* found = std::memchr(p_, '&', static_cast<std::size_t>(end - p_))) {
      p_ = static_cast<const char*>(found);
      if (p_[1] != '#') {
        if (!NamedReference(end)) return false;
        continue;
      }
      NumericReference reference = ReadNumericReference(p_, text_);
      if (*p_ != ';') return false;
      ++p_;
      reference.length = static_cast<std::size_t>(p_ - text_) - reference.offset;
      if (!listener_.OnNumericReference(reference)) return false;
    }
    p_ = end;
    return true;
  }

  // Reports "&name;" at p_ when it is one, and moves past the '&'.
  bool NamedReference(const char* end) {
    const char* q = p_ + 1;
    while (IsReferenceNameChar(*q)) ++q;
    const std::size_t offset = static_cast<std::size_t>(p_ - text_);
    ++p_;
    if (q == p_ || q >= end || *q != ';') return true;
    return listener_.OnNamedReference(offset, static_cast<std::size_t>(q + 1 - text_) - offset);
  }

  const char* const text_;
  const char* p_;
  DocumentScanListener& listener_;
  int depth_ = 0;  // open elements around p_
};

}  // namespace

bool IsExpandedNamedReference(const char* name, std::size_t length) {
  for (const char* predefined : {"amp", "lt", "gt", "quot", "apos"}) {
    if (std::strlen(predefined) == length && std::memcmp(predefined, name, length) == 0) {
      return true;
    }
  }
  return false;
}

void ScanDocument(const char* text, DocumentScanListener& listener) {
  Scanner(text, listener).Run();
}

}  // namespace ostra
