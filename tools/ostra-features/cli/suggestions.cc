#include "cli/suggestions.h"

#include <algorithm>
#include <cctype>
#include <cstddef>

#include <boost/algorithm/string/predicate.hpp>

namespace ostra_features {
namespace {

std::string Lowered(const std::string& text) {
  std::string lowered = text;
  for (char& c : lowered) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lowered;
}

// Edits that turn `a` into `b`: insertions, deletions, substitutions, and
// swaps of two adjacent characters.
std::size_t EditDistance(const std::string& a, const std::string& b) {
  std::vector<std::vector<std::size_t>> d(a.size() + 1, std::vector<std::size_t>(b.size() + 1));
  for (std::size_t i = 0; i <= a.size(); ++i) d[i][0] = i;
  for (std::size_t j = 0; j <= b.size(); ++j) d[0][j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    for (std::size_t j = 1; j <= b.size(); ++j) {
      const std::size_t cost = a[i - 1] == b[j - 1] ? 0 : 1;
      d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + cost});
      if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1]) {
        d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
      }
    }
  }
  return d[a.size()][b.size()];
}

}  // namespace

std::string NearestName(const std::string& name, const std::vector<std::string>& candidates) {
  const std::string lowered = Lowered(name);
  std::string nearest;
  std::size_t best = static_cast<std::size_t>(-1);
  for (const std::string& candidate : candidates) {
    if (candidate == name) continue;
    const std::size_t distance = EditDistance(lowered, Lowered(candidate));
    // Up to one edit in three letters of the candidate, at least one.
    const std::size_t allowed = std::max<std::size_t>(1, candidate.size() / 3);
    if (distance <= allowed && distance < best) {
      best = distance;
      nearest = candidate;
    }
  }
  return nearest;
}

bool NearestIsUnique(const std::string& name, const std::vector<std::string>& candidates) {
  const std::string nearest = NearestName(name, candidates);
  if (nearest.empty()) return false;
  const std::string lowered = Lowered(name);
  const std::size_t best = EditDistance(lowered, Lowered(nearest));
  return std::count_if(candidates.begin(), candidates.end(), [&](const std::string& candidate) {
           return candidate != name && EditDistance(lowered, Lowered(candidate)) == best;
         }) == 1;
}

std::vector<std::string> NearestDeclaredPaths(const std::string& path,
                                              const std::vector<std::string>& declared) {
  if (std::find(declared.begin(), declared.end(), path) != declared.end()) return {};
  std::vector<std::string> nearest;
  for (const std::string& candidate : declared) {
    if (boost::algorithm::iequals(candidate, path)) nearest.push_back(candidate);
  }
  if (!nearest.empty()) return nearest;
  const std::string near = NearestName(path, declared);
  if (!near.empty()) nearest.push_back(near);
  return nearest;
}

std::string DidYouMean(const std::string& name, const std::vector<std::string>& candidates) {
  const std::string nearest = NearestName(name, candidates);
  return nearest.empty() ? "" : " (did you mean '" + nearest + "'?)";
}

}  // namespace ostra_features
