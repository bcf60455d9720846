// What a host gets from a document, in a form two loads can be compared by.

#ifndef OSTRA_TESTS_CLI_HOST_ANSWERS_H_
#define OSTRA_TESTS_CLI_HOST_ANSWERS_H_

#include <string>
#include <vector>

#include "cli/arguments.h"
#include "model/document.h"
#include "model/host_session.h"

namespace ostra_test {

// What a host with `context` gets for every declared path, one line each:
// "path=on" or "path=off", then " name:value" for each property.
inline std::vector<std::string> HostAnswers(const ostra_features::Document& document,
                                            const ostra_features::HostContext& context) {
  const ostra_features::HostSession host(document, context);
  std::vector<std::string> answers;
  for (const std::string& path : host.declaredPaths()) {
    std::string line = path + "=" + ostra_features::OnOff(host.IsEnabled(path));
    for (const auto& property : host.Properties(path)) {
      line += " " + property.first + ":" + property.second;
    }
    answers.push_back(line);
  }
  return answers;
}

}  // namespace ostra_test

#endif  // OSTRA_TESTS_CLI_HOST_ANSWERS_H_
