/*
 * Finds leftover merge markers in the raw text: a search of the whole text first, then, only if
 * some marker occurs, a split into lines whose index gives each finding its line number.
 */
#include "check/merge_conflicts.h"

#include <algorithm>
#include <cstring>
#include <iterator>

namespace ostra_features {
namespace {

// The lines of `text`, without their line breaks.
std::vector<std::string> LinesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t begin = 0;
  // With <=, an empty text, or the end after a final line break, still yields one empty line.
  while (begin <= text.size()) {
    const std::size_t end = NextLineBreak(text, begin, text.size());
    lines.push_back(text.substr(begin, end - begin));
    begin = end + 1;
  }
  return lines;
}

}  // namespace

std::vector<Finding> MergeConflictFindings(const std::string& text) {
  std::vector<Finding> findings;
  static const char* const kMarkers[] = {"<<<<<<<", "|||||||", "=======", ">>>>>>>"};
  if (std::none_of(std::begin(kMarkers), std::end(kMarkers),
                   [&](const char* marker) { return text.find(marker) != std::string::npos; })) {
    return findings;
  }
  const std::vector<std::string> lines = LinesOf(text);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    for (const char* marker : kMarkers) {
      if (line.compare(0, 7, marker) != 0) continue;
      // The eighth character must be blank, so "<<<<<<< HEAD" counts but a ruler of eight "=" does
      // not; a bare seven-character marker passes on the size test.
      if (line.size() > 7 && std::strchr(" \t\r", line[7]) == nullptr) continue;
      findings.push_back({Position{static_cast<unsigned>(i + 1), 1}, rules::kMergeConflict, "",
                          std::string("merge-conflict marker '") + marker +
                              "': the document holds both sides of an unresolved merge"});
    }
  }
  return findings;
}

}  // namespace ostra_features
