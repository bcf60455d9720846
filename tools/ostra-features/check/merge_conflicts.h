// The merge-conflict markers left in a document's text.

#ifndef OSTRA_TOOLS_OSTRA_FEATURES_CHECK_MERGE_CONFLICTS_H_
#define OSTRA_TOOLS_OSTRA_FEATURES_CHECK_MERGE_CONFLICTS_H_

#include <string>
#include <vector>

#include "check/lint.h"

namespace ostra_features {

// One finding for each line that starts with a merge-conflict marker
// ("<<<<<<<", "|||||||", "=======", ">>>>>>>").
std::vector<Finding> MergeConflictFindings(const std::string& text);

}  // namespace ostra_features

#endif  // OSTRA_TOOLS_OSTRA_FEATURES_CHECK_MERGE_CONFLICTS_H_
