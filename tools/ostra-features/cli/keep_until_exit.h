// Ownership handed over for the rest of the process.

#ifndef OSTRA_TOOLS_OSTRA_FEATURES_CLI_KEEP_UNTIL_EXIT_H_
#define OSTRA_TOOLS_OSTRA_FEATURES_CLI_KEEP_UNTIL_EXIT_H_

#include <memory>
#include <utility>
#include <vector>

namespace ostra_features {

// Keeps `object` alive until the process ends and never destroys it. The
// configuration tree, manager and records of a large document are millions
// of small blocks; freeing them one by one just before the tool exits costs
// a good part of a second on 100,000 features, while the system takes the
// whole memory back at once. The objects stay reachable, so leak checkers
// do not count them. Only for what a command holds until it returns.
template <class T>
T& KeepUntilExit(std::unique_ptr<T> object) {
  // Never destroyed, on purpose: see above.
  static auto* const kept = new std::vector<std::shared_ptr<void>>();
  T& kept_object = *object;
  kept->push_back(std::shared_ptr<T>(std::move(object)));
  return kept_object;
}

}  // namespace ostra_features

#endif  // OSTRA_TOOLS_OSTRA_FEATURES_CLI_KEEP_UNTIL_EXIT_H_
