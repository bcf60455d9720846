#include "cli/suggestions.h"

#include <algorithm>
#include <cctype>
#include <cstddef>

#include <boost/algorithm/string/predicate.hpp>

namespace ostra_features {
namespace {

// The letters of a name as the search compares them: letter case aside.
class FoldedLetters {
 public:
  FoldedLetters() {
    for (int c = 0; c < 256; ++c) table_[c] = static_cast<char>(std::tolower(c));
  }
  char operator()(char c) const { return table_[static_cast<unsigned char>(c)]; }

 private:
  char table_[256];
};

// Names longer than this get no suggestion, and no suggestion is further
// than this many edits: nobody mistypes a name of hundreds of letters
// into another, or a name into one that differs in ten places, and beyond
// these bounds the search over every candidate would grow with the square
// of the length.
constexpr std::size_t kLongestSuggested = 256;
constexpr std::size_t kMostEdits = 8;

// The edits that turn `a` into `b` (insertions, deletions, substitutions,
// and swaps of two adjacent characters; `a` already folded, `b` folded as
// it is read), when they are at most `limit`; limit + 1 otherwise. Only
// the cells within `limit` of the diagonal can stay within the limit, so
// only those are computed, in three rows that are reused, and the search
// stops at the first row that is past the limit everywhere.
std::size_t EditDistanceWithin(const std::string& a, const std::string& b, std::size_t limit,
                               const FoldedLetters& fold, std::vector<std::size_t> (&rows)[3]) {
  const std::size_t over = limit + 1;
  if ((a.size() > b.size() ? a.size() - b.size() : b.size() - a.size()) > limit) return over;
  for (std::vector<std::size_t>& row : rows) row.assign(b.size() + 1, over);
  std::vector<std::size_t>* older = &rows[0];
  std::vector<std::size_t>* previous = &rows[1];
  std::vector<std::size_t>* current = &rows[2];
  for (std::size_t j = 0; j <= b.size() && j <= limit; ++j) (*previous)[j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    const std::size_t first = i > limit ? i - limit : 1;
    const std::size_t last = std::min(b.size(), i + limit);
    std::vector<std::size_t>& d = *current;
    const std::vector<std::size_t>& up = *previous;
    const std::vector<std::size_t>& upTwo = *older;
    d[0] = i <= limit ? i : over;
    if (first > 1) d[first - 1] = over;
    if (last < b.size()) d[last + 1] = over;
    std::size_t rowBest = d[first - 1];
    for (std::size_t j = first; j <= last; ++j) {
      const char bj = fold(b[j - 1]);
      std::size_t cell = std::min({up[j] + 1, d[j - 1] + 1, up[j - 1] + (a[i - 1] == bj ? 0 : 1)});
      if (i > 1 && j > 1 && a[i - 1] == fold(b[j - 2]) && a[i - 2] == bj) {
        cell = std::min(cell, upTwo[j - 2] + 1);
      }
      d[j] = std::min(cell, over);
      rowBest = std::min(rowBest, d[j]);
    }
    if (rowBest > limit) return over;
    std::swap(older, previous);
    std::swap(previous, current);
  }
  return (*previous)[b.size()];
}

// The first of `candidates` nearest to `name` within the distance each
// allows, and that distance; null when none is near enough.
struct Nearest {
  const std::string* candidate = nullptr;
  std::size_t distance = 0;
};

// `name` folded, or empty when it is too long to get a suggestion.
std::string FoldedName(const std::string& name, const FoldedLetters& fold) {
  std::string folded = name.size() > kLongestSuggested ? std::string() : name;
  for (char& c : folded) c = fold(c);
  return folded;
}

Nearest FindNearest(const std::string& name, const std::vector<std::string>& candidates,
                    const FoldedLetters& fold) {
  Nearest nearest;
  if (name.size() > kLongestSuggested) return nearest;
  const std::string folded = FoldedName(name, fold);
  std::vector<std::size_t> rows[3];
  for (const std::string& candidate : candidates) {
    if (candidate == name) continue;
    // Up to one edit in three letters of the candidate, at least one; and
    // once one is found, only a nearer one matters.
    std::size_t limit = std::max<std::size_t>(1, std::min(candidate.size() / 3, kMostEdits));
    if (nearest.candidate != nullptr) {
      if (nearest.distance == 0) break;
      limit = std::min(limit, nearest.distance - 1);
    }
    const std::size_t distance = EditDistanceWithin(folded, candidate, limit, fold, rows);
    if (distance <= limit) nearest = {&candidate, distance};
  }
  return nearest;
}

const FoldedLetters& Fold() {
  static const FoldedLetters fold;
  return fold;
}

}  // namespace

std::string NearestName(const std::string& name, const std::vector<std::string>& candidates) {
  const Nearest nearest = FindNearest(name, candidates, Fold());
  return nearest.candidate == nullptr ? std::string() : *nearest.candidate;
}

bool NearestIsUnique(const std::string& name, const std::vector<std::string>& candidates) {
  const Nearest nearest = FindNearest(name, candidates, Fold());
  if (nearest.candidate == nullptr) return false;
  // Every other candidate as near counts, whatever distance it allows itself.
  const std::string folded = FoldedName(name, Fold());
  std::vector<std::size_t> rows[3];
  std::size_t same = 0;
  for (const std::string& candidate : candidates) {
    if (candidate == name) continue;
    if (EditDistanceWithin(folded, candidate, nearest.distance, Fold(), rows) == nearest.distance) {
      ++same;
    }
  }
  return same == 1;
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
