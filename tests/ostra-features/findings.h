// check's findings in a form a test compares: "line:column message".

#ifndef OSTRA_TESTS_OSTRA_FEATURES_FINDINGS_H_
#define OSTRA_TESTS_OSTRA_FEATURES_FINDINGS_H_

#include <string>
#include <vector>

#include "check/lint.h"

namespace ostra_test {

inline std::vector<std::string> Messages(const std::vector<ostra_features::Finding>& findings) {
  std::vector<std::string> messages;
  for (const ostra_features::Finding& finding : findings) {
    messages.push_back(std::to_string(finding.position.line) + ":" +
                       std::to_string(finding.position.column) + " " + finding.message);
  }
  return messages;
}

}  // namespace ostra_test

#endif  // OSTRA_TESTS_OSTRA_FEATURES_FINDINGS_H_
