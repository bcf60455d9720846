// The named entity references of a document that the library's reader
// keeps as written, which a host then reads as text.

#ifndef OSTRA_TOOLS_OSTRA_FEATURES_CHECK_ENTITY_USES_H_
#define OSTRA_TOOLS_OSTRA_FEATURES_CHECK_ENTITY_USES_H_

#include <set>
#include <string>
#include <vector>

#include "check/lint.h"

namespace ostra_features {

// One finding for each use in `text` of a named reference that the reader
// does not expand (every name but the five XML predefines), at its place,
// saying what a host reads; `declared` holds the entities the document's
// DTD declares, which other XML tools expand and the library does not.
// The references come from the library's own scan of the document, so they
// are the ones its reader meets.
std::vector<Finding> EntityFindings(const std::string& text, const std::set<std::string>& declared);

}  // namespace ostra_features

#endif  // OSTRA_TOOLS_OSTRA_FEATURES_CHECK_ENTITY_USES_H_
