// What a host gets from a document, in a form two loads can be compared by,
// and the documents and contexts the comparisons run over.

#ifndef OSTRA_TESTS_OSTRA_FEATURES_HOST_ANSWERS_H_
#define OSTRA_TESTS_OSTRA_FEATURES_HOST_ANSWERS_H_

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

// Rules of every kind of list: platform families and their wildcards,
// letter case, "all", empty lists, several attributes, Enable and Disable.
constexpr char kRules[] =
    "<Features>"
    "<Feature name='A' enabled='1'><Configs><Disable platform='mac-all' language='de_DE'/>"
    "</Configs><Properties><Property name='p' value='1'/></Properties><Features>"
    "<Feature name='B'><Configs><Enable platform='win64, Linux'/><Enable licensing='PRO'/>"
    "</Configs></Feature></Features></Feature>"
    "<Feature name='C'><Configs><Enable platform='all' language='EN_us, all'/></Configs></Feature>"
    "<Feature name='D' enabled='1'><Configs><Disable platform='win-ALL'/>"
    "<Disable language=''/><Disable licensing='home' language='ja_JP'/></Configs></Feature>"
    "</Features>";

// Every context of the given strings, in that order.
inline std::vector<ostra_features::HostContext> EveryCombination(
    const std::vector<std::string>& platforms, const std::vector<std::string>& languages,
    const std::vector<std::string>& licensings) {
  std::vector<ostra_features::HostContext> contexts;
  for (const std::string& platform : platforms) {
    for (const std::string& language : languages) {
      for (const std::string& licensing : licensings) {
        contexts.push_back({platform, language, licensing, 0});
      }
    }
  }
  return contexts;
}

}  // namespace ostra_test

#endif  // OSTRA_TESTS_OSTRA_FEATURES_HOST_ANSWERS_H_
