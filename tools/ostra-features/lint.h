// The checks behind `ostra-features check`: everything in a document that
// the library skips without a word, or that can never take effect.

#ifndef OSTRA_TOOLS_OSTRA_FEATURES_LINT_H_
#define OSTRA_TOOLS_OSTRA_FEATURES_LINT_H_

#include <string>
#include <vector>

#include "document.h"

namespace ostra_features {

struct Warning {
  unsigned line = 0;  // 0 when the line is not known
  std::string path;   // the feature concerned, or its enclosing feature; empty at the top
  std::string message;
};

// Walks `document` in document order. The decisions (which elements the
// walk read, their paths, which path repeats, which entries it consults)
// come from `records`, which a manager built from the document's own tree
// filled.
std::vector<Warning> LintDocument(const Document& document, const LoadRecords& records);

// True when an "enabled" value is not "1" but reads like a yes to a person:
// "true", "yes", "on", " 1", "01" and the like.
bool LooksTrue(const std::string& enabledValue);

}  // namespace ostra_features

#endif  // OSTRA_TOOLS_OSTRA_FEATURES_LINT_H_
