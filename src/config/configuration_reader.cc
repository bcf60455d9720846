#include "config/configuration_reader.h"

#include <algorithm>
#include <new>
#include <utility>
#include <vector>

#include <boost/property_tree/detail/rapidxml.hpp>

#include "config/configuration_file.h"
#include "config/depth_guard.h"
#include "config/document_position.h"
#include "config/document_scanner.h"
#include "config/text_buffer.h"

namespace ostra {
namespace {

using boost::property_tree::ptree;
using boost::property_tree::xml_parser_error;

// Runs one call on the stream's buffer. A buffer reports a failed read by
// throwing (libstdc++'s file buffer throws std::ios_base::failure when
// read() fails, as it does on a directory); that is a document that cannot
// be read, not a failure of the library. Memory exhaustion stays what it is.
template <typename Call>
auto OnBuffer(const std::string& fileName, Call call) -> decltype(call()) {
  try {
    return call();
  } catch (const std::bad_alloc&) {
    throw;
  } catch (const std::exception&) {
    throw ConfigurationUnreadable(fileName);
  }
}

// Takes in the rest of the stream, exactly as the reader itself would.
std::string ReadRemaining(std::istream& config, const std::string& fileName) {
  config.unsetf(std::ios::skipws);
  std::string text;
  if (std::streambuf* buffer = config.rdbuf()) {
    // Memory streams and regular files know how much they hold; reading
    // all of it straight into the string saves copying the text through a
    // chunk and each time it outgrows the string.
    const std::streamsize known = OnBuffer(fileName, [buffer] { return buffer->in_avail(); });
    if (known > 0) {
      text.resize(static_cast<std::size_t>(known));
      const std::streamsize got =
          OnBuffer(fileName, [buffer, &text, known] { return buffer->sgetn(&text[0], known); });
      text.resize(static_cast<std::size_t>(got > 0 ? got : 0));
    }
    char chunk[16384];
    for (;;) {
      const std::streamsize got =
          OnBuffer(fileName, [buffer, &chunk] { return buffer->sgetn(chunk, sizeof chunk); });
      if (got <= 0) break;
      text.append(chunk, static_cast<std::size_t>(got));
    }
  }
  if (!config.good()) throw xml_parser_error("read error", fileName, 0);
  return text;
}

// Decides, for each numeric reference of the document, what the reader's
// decoding must not be left to do alone:
//   - a reference to a code point above U+10FFFF rejects the document, on
//     every platform: the reader's own check works on an unsigned long that
//     wraps around after 8 or 16 hex digits, so it would let some through;
//   - a reference to character 0 rejects the document, since NUL is no XML
//     character and would end up inside a name;
//   - text the reader would decode although it is no reference ("&#;",
//     "&#x;", "&#1a;") is meant literally: an ampersand that starts no
//     reference stays as written, so its '&' is escaped before the reader
//     sees it.
// Every other reference is left to the reader.
class ReferenceCheck {
 public:
  // False when the reference rejects the document.
  bool Check(const NumericReference& reference) {
    if (!reference.isNumber) {
      literalAmpersands_.push_back(reference.offset);
      return true;
    }
    if (reference.value == 0) {
      Reject(reference, "numeric character reference to NUL");
    } else if (reference.value > kLastCodePoint) {
      Reject(reference, "invalid numeric character entity");
    }
    return rejection_ == nullptr;
  }

  // The reader's kind of message for a rejected reference, or null.
  const char* rejection() const { return rejection_; }
  std::size_t rejectedOffset() const { return rejectedOffset_; }
  // The offsets of the '&' characters to escape, in increasing order.
  const std::vector<std::size_t>& literalAmpersands() const { return literalAmpersands_; }

 private:
  void Reject(const NumericReference& reference, const char* message) {
    rejection_ = message;
    rejectedOffset_ = reference.offset;
  }

  const char* rejection_ = nullptr;
  std::size_t rejectedOffset_ = 0;
  std::vector<std::size_t> literalAmpersands_;
};

// The checks that must see the text before the reader does, in one scan.
class DocumentChecks final : public DocumentScanListener {
 public:
  bool OnElementStart(std::size_t offset, std::size_t nameLength, int depth) override {
    return depth_.OnElementStart(offset, nameLength, depth);
  }
  bool OnElementEnd(std::size_t, std::size_t, int) override { return true; }
  bool OnNumericReference(const NumericReference& reference) override {
    return references_.Check(reference);
  }

  const DepthGuard& depth() const { return depth_; }
  const ReferenceCheck& references() const { return references_; }

 private:
  DepthGuard depth_{kMaxElementDepth};
  ReferenceCheck references_;
};

// `text` with "amp;" after each '&' at `offsets`, so that the reader
// delivers those ampersands and the text after them as written.
std::string EscapeAmpersands(const std::string& text, const std::vector<std::size_t>& offsets) {
  static const char kEscapeRest[] = "amp;";
  std::string escaped;
  escaped.reserve(text.size() + offsets.size() * (sizeof kEscapeRest - 1));
  std::size_t copied = 0;
  for (const std::size_t offset : offsets) {
    escaped.append(text, copied, offset + 1 - copied);
    escaped += kEscapeRest;
    copied = offset + 1;
  }
  escaped.append(text, copied, std::string::npos);
  return escaped;
}

// Rejects what the reader must not see: a UTF-16 document, and what the
// scan found. Leaves in `escapes` the offsets of the literal ampersands to
// escape before the reader parses the text.
void RejectBeforeReading(const std::string& text, const std::string& fileName,
                         std::vector<std::size_t>& escapes) {
  if (LooksUtf16(text)) {
    throw DocumentRejection(
        "the document is UTF-16 text, and the reader reads UTF-8: save it as UTF-8", fileName, text,
        0);
  }
  DocumentChecks checks;
  ScanDocument(text.c_str(), checks);
  const std::size_t tooDeep = checks.depth().tooDeepOffset();
  if (tooDeep != kNoOffset) {
    throw DocumentRejection(
        "elements nest deeper than " + std::to_string(kMaxElementDepth) + " levels", fileName, text,
        tooDeep);
  }
  const ReferenceCheck& references = checks.references();
  if (references.rejection() != nullptr) {
    throw DocumentRejection(references.rejection(), fileName, text, references.rejectedOffset());
  }
  escapes = references.literalAmpersands();
}

// The offset in the original text of byte `offset` of its copy with
// "amp;" inserted after each '&' at `escapes`.
std::size_t OffsetBeforeEscaping(std::size_t offset, const std::vector<std::size_t>& escapes) {
  constexpr std::size_t kInserted = 4;  // "amp;"
  std::size_t original = offset;
  for (std::size_t i = 0; i < escapes.size(); ++i) {
    const std::size_t insertedAt = escapes[i] + 1 + i * kInserted;
    if (offset < insertedAt) break;
    original = offset < insertedAt + kInserted ? escapes[i] + 1 : offset - (i + 1) * kInserted;
  }
  return original;
}

// Where in `parsed` (the text the reader was given, NUL-terminated) the
// reader fails: it parses a copy again, in place as it always does, and
// reports where it stopped. Only a rejected document pays for this.
std::size_t ReaderFaultOffset(const std::string& parsed) {
  namespace rapidxml = boost::property_tree::detail::rapidxml;
  std::vector<char> copy(parsed.c_str(), parsed.c_str() + parsed.size() + 1);
  try {
    // The flags read_xml uses for no_comments | trim_whitespace.
    rapidxml::xml_document<char> document;
    document.parse<rapidxml::parse_normalize_whitespace | rapidxml::parse_trim_whitespace>(
        copy.data());
  } catch (const rapidxml::parse_error& error) {
    return static_cast<std::size_t>(error.where<char>() - copy.data());
  }
  return parsed.size();
}

void ParseConfigurationText(std::string text, ptree& tree, const std::string& fileName) {
  std::vector<std::size_t> escapes;
  RejectBeforeReading(text, fileName, escapes);
  // Kept beside the escaped copy, for the place of a rejection.
  const std::string escaped = escapes.empty() ? std::string() : EscapeAmpersands(text, escapes);
  const std::string& parsed = escapes.empty() ? text : escaped;
  TextBuffer buffer(parsed);
  std::istream textStream(&buffer);
  try {
    boost::property_tree::read_xml(textStream, tree, kReaderFlags);
  } catch (const xml_parser_error& error) {
    // The reader counts the lines of its text after parsing it in place,
    // which has overwritten some line feeds and decoded references into
    // others: its line is not the document's. The place is taken from the
    // byte where it stopped instead.
    std::size_t offset = 0;
    try {
      offset = OffsetBeforeEscaping(ReaderFaultOffset(parsed), escapes);
    } catch (const std::bad_alloc&) {
      throw xml_parser_error(error.message(), fileName, error.line());
    }
    throw DocumentRejection(error.message(), fileName, text, offset);
  }
}

}  // namespace

bool LooksUtf16(const std::string& text) {
  if (text.size() < 4) return false;
  const auto byte = [&text](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  if ((byte(0) == 0xFF && byte(1) == 0xFE) || (byte(0) == 0xFE && byte(1) == 0xFF)) return true;
  const bool bigEndian = byte(0) == 0 && byte(1) == '<' && byte(2) == 0 && byte(3) != 0;
  const bool littleEndian = byte(0) == '<' && byte(1) == 0 && byte(2) != 0 && byte(3) == 0;
  return bigEndian || littleEndian;
}

xml_parser_error ConfigurationStreamFailed() {
  return xml_parser_error("stream is in a failed state", std::string(), 0);
}

xml_parser_error ConfigurationUnreadable(const std::string& fileName) {
  return xml_parser_error(fileName.empty() ? "cannot read stream" : "cannot read file", fileName,
                          0);
}

void ReadConfigurationTree(std::istream& config, ptree& tree) {
  ParseConfigurationText(ReadRemaining(config, std::string()), tree, std::string());
}

void ReadConfigurationTree(const std::string& path, ptree& tree) {
  // Binary mode on every platform: the bytes reach the reader exactly as they
  // stand in the file, so a CR LF or a 0x1A byte means on Windows what it
  // means on Linux and what the same bytes mean from memory or a stream.
  ParseConfigurationText(ReadConfigurationFile(path), tree, path);
}

void ReadConfigurationText(std::string text, ptree& tree, const std::string& fileName) {
  ParseConfigurationText(std::move(text), tree, fileName);
}

}  // namespace ostra
