// Whether a document is well-formed XML, as editors, schema validators and
// other XML tools read it. The library's own reader is lenient and accepts
// much that they refuse, so check reads the text a second time with a
// strict parser (libxml2), in the tool only.

#ifndef OSTRA_TOOLS_OSTRA_FEATURES_CHECK_WELL_FORMED_H_
#define OSTRA_TOOLS_OSTRA_FEATURES_CHECK_WELL_FORMED_H_

#include <set>
#include <string>
#include <vector>

#include "check/lint.h"

namespace ostra_features {

// What the strict parser found in a document.
struct StrictReading {
  // Each well-formedness error, one line each, at its line and column
  // (code points). A reference to an entity that nothing declares is left
  // to EntityFindings, which says what the library's reader makes of it.
  std::vector<Finding> findings;
  // The general entities the document's internal DTD subset declares.
  std::set<std::string> declaredEntities;
};

// Reads `text` through to its end whatever its size, recovering after each
// error so that every error it can find is reported in one run. The parser
// streams and builds no element tree, so memory stays small for any
// document; it loads no external entity or DTD and uses no network.
StrictReading ReadStrictly(const std::string& text);

// ReadStrictly(text).findings.
std::vector<Finding> WellFormednessFindings(const std::string& text);

}  // namespace ostra_features

#endif  // OSTRA_TOOLS_OSTRA_FEATURES_CHECK_WELL_FORMED_H_
