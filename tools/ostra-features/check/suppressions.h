// The comments of a document that silence check's findings.

#ifndef OSTRA_TOOLS_OSTRA_FEATURES_CHECK_SUPPRESSIONS_H_
#define OSTRA_TOOLS_OSTRA_FEATURES_CHECK_SUPPRESSIONS_H_

#include <string>
#include <vector>

#include "check/lint.h"

namespace ostra_features {

// Applies the suppression comments of `text` to `findings`:
//   <!-- ostra-features: ignore RULE[, RULE...] -->       the line it ends on when
//       markup comes before it there, else the next line that is not blank;
//   <!-- ostra-features: ignore-file RULE[, RULE...] -->  the whole file.
// Rule ids are separated by commas or blanks; a ':' ends them and starts
// the reason, which is for the reader. Errors are never silenced. Adds an
// unknown-suppression finding for a comment whose directive is unknown or
// that names no rule, one for the ids of a comment that name no rule, and,
// when `reportUnused`, an unused-suppression finding for each id of a rule
// that `command` reports ("check", "refs") that silenced nothing: another
// command's findings are not looked for in this run.
void ApplySuppressions(const std::string& text, bool reportUnused, std::vector<Finding>& findings,
                       const char* command = "check");

}  // namespace ostra_features

#endif  // OSTRA_TOOLS_OSTRA_FEATURES_CHECK_SUPPRESSIONS_H_
