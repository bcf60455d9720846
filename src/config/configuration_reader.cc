#include "config/configuration_reader.h"

#include <algorithm>
#include <new>
#include <utility>
#include <vector>

#include "config/configuration_file.h"
#include "config/depth_guard.h"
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

unsigned long LineAt(const std::string& text, std::size_t offset) {
  return 1 + static_cast<unsigned long>(std::count(text.begin(), text.begin() + offset, '\n'));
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

// Rejects what the scan found the reader must not see, and returns the
// text the reader is to parse: `text` itself, or its copy with literal
// ampersands escaped.
std::string CheckedText(std::string text, const std::string& fileName) {
  DocumentChecks checks;
  ScanDocument(text.c_str(), checks);
  const std::size_t tooDeep = checks.depth().tooDeepOffset();
  if (tooDeep != kNoOffset) {
    throw xml_parser_error(
        "elements nest deeper than " + std::to_string(kMaxElementDepth) + " levels", fileName,
        LineAt(text, tooDeep));
  }
  const ReferenceCheck& references = checks.references();
  if (references.rejection() != nullptr) {
    throw xml_parser_error(references.rejection(), fileName,
                           LineAt(text, references.rejectedOffset()));
  }
  if (references.literalAmpersands().empty()) return text;
  return EscapeAmpersands(text, references.literalAmpersands());
}

void ParseConfigurationText(std::string text, ptree& tree, const std::string& fileName) {
  const std::string checked = CheckedText(std::move(text), fileName);
  TextBuffer buffer(checked);
  std::istream textStream(&buffer);
  try {
    boost::property_tree::read_xml(textStream, tree, kReaderFlags);
  } catch (const xml_parser_error& error) {
    if (fileName.empty()) throw;
    // The reader saw only memory; name the file the text came from.
    throw xml_parser_error(error.message(), fileName, error.line());
  }
}

}  // namespace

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
