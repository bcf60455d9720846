#include "well_formed.h"

#include <algorithm>
#include <cstring>

#include <libxml/parser.h>
#include <libxml/xmlerror.h>

namespace ostra_features {
namespace {

// The parser's messages end with a line break, which diagnostics supply.
std::string MessageOf(const xmlError& error) {
  std::string message = error.message != nullptr ? error.message : "not well-formed";
  while (!message.empty() && (message.back() == '\n' || message.back() == ' ')) message.pop_back();
  return message;
}

void Collect(void* findings, xmlErrorPtr error) {
  if (error == nullptr || error->level < XML_ERR_ERROR) return;
  const Position position{error->line > 0 ? static_cast<unsigned>(error->line) : 0,
                          error->int2 > 0 ? static_cast<unsigned>(error->int2) : 0};
  static_cast<std::vector<Finding>*>(findings)->push_back(
      {position, rules::kNotWellFormed, "", MessageOf(*error)});
}

}  // namespace

std::vector<Finding> WellFormednessFindings(const std::string& text) {
  std::vector<Finding> findings;
  // A SAX parser that is told nothing but the errors checks every
  // well-formedness constraint (namespaces included) and builds nothing.
  xmlSAXHandler handler;
  std::memset(&handler, 0, sizeof handler);
  handler.initialized = XML_SAX2_MAGIC;
  handler.serror = Collect;
  xmlParserCtxtPtr parser = xmlCreatePushParserCtxt(&handler, &findings, nullptr, 0, nullptr);
  if (parser == nullptr) return findings;
  xmlCtxtUseOptions(parser, XML_PARSE_NONET | XML_PARSE_NOWARNING);
  // The parser takes its input in chunks whose size fits an int.
  constexpr std::size_t kChunk = 1 << 24;
  std::size_t offset = 0;
  do {
    const std::size_t size = std::min(kChunk, text.size() - offset);
    const bool last = offset + size == text.size();
    xmlParseChunk(parser, text.data() + offset, static_cast<int>(size), last ? 1 : 0);
    offset += size;
  } while (offset < text.size());
  xmlFreeParserCtxt(parser);
  return findings;
}

}  // namespace ostra_features
