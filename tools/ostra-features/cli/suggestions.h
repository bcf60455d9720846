// The names a message suggests for one that is not known: an option, a
// rule, a key, an element, an attribute, a token or a feature path a user
// most likely meant.

#ifndef OSTRA_TOOLS_OSTRA_FEATURES_CLI_SUGGESTIONS_H_
#define OSTRA_TOOLS_OSTRA_FEATURES_CLI_SUGGESTIONS_H_

#include <string>
#include <vector>

namespace ostra_features {

// The candidate nearest to `name` by edit distance (letter case aside,
// adjacent letters swapped counting one), when it is near enough to be
// what was meant; empty otherwise, and for `name` itself.
std::string NearestName(const std::string& name, const std::vector<std::string>& candidates);

// True when NearestName's pick is the only candidate at its distance, so
// that replacing `name` with it is no guess between two.
bool NearestIsUnique(const std::string& name, const std::vector<std::string>& candidates);

// The declared paths nearest to `path`, which no context declares: those
// that differ from it only in letter case, else NearestName's pick. Empty
// when `path` is declared or nothing is near.
std::vector<std::string> NearestDeclaredPaths(const std::string& path,
                                              const std::vector<std::string>& declared);

// " (did you mean 'X'?)" for a name near a candidate, else empty.
std::string DidYouMean(const std::string& name, const std::vector<std::string>& candidates);

}  // namespace ostra_features

#endif  // OSTRA_TOOLS_OSTRA_FEATURES_CLI_SUGGESTIONS_H_
