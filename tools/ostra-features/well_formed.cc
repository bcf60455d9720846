#include "well_formed.h"

#include <climits>

#include <libxml/parser.h>
#include <libxml/xmlerror.h>
#include <libxml/xmlreader.h>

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
  if (text.size() > static_cast<std::size_t>(INT_MAX)) return findings;
  xmlTextReaderPtr reader = xmlReaderForMemory(text.data(), static_cast<int>(text.size()), nullptr,
                                               nullptr, XML_PARSE_NONET | XML_PARSE_NOWARNING);
  if (reader == nullptr) return findings;
  xmlTextReaderSetStructuredErrorHandler(reader, Collect, &findings);
  while (xmlTextReaderRead(reader) == 1) {
  }
  xmlFreeTextReader(reader);
  return findings;
}

}  // namespace ostra_features
