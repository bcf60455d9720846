// Whether a document is well-formed XML, as editors, schema validators and
// other XML tools read it. The library's own reader is lenient and accepts
// much that they refuse, so check reads the text a second time with a
// strict parser (libxml2), in the tool only.

#ifndef OSTRA_TOOLS_OSTRA_FEATURES_WELL_FORMED_H_
#define OSTRA_TOOLS_OSTRA_FEATURES_WELL_FORMED_H_

#include <string>
#include <vector>

#include "lint.h"

namespace ostra_features {

// Each well-formedness error of `text`, with the parser's message, line and
// column. The parser streams through the text and builds no tree, so memory
// stays small for any document; it loads no external entity or DTD and uses
// no network.
std::vector<Finding> WellFormednessFindings(const std::string& text);

}  // namespace ostra_features

#endif  // OSTRA_TOOLS_OSTRA_FEATURES_WELL_FORMED_H_
