// What check finds in the encoding of a document's bytes, which the library
// reads as UTF-8 whatever they are.

#ifndef OSTRA_TOOLS_OSTRA_FEATURES_CHECK_ENCODING_H_
#define OSTRA_TOOLS_OSTRA_FEATURES_CHECK_ENCODING_H_

#include <string>
#include <vector>

#include "check/lint.h"

namespace ostra_features {

// A warning at line 1 when `text` is in UTF-16 (by its byte-order mark or
// its first characters) or its XML declaration names an encoding other
// than UTF-8 (or ASCII): the library reads every document as UTF-8 and
// transcodes nothing.
std::vector<Finding> EncodingFindings(const std::string& text);

}  // namespace ostra_features

#endif  // OSTRA_TOOLS_OSTRA_FEATURES_CHECK_ENCODING_H_
