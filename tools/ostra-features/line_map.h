// Line numbers for the elements of a configuration tree. The tree itself
// carries none, so they are found by a cheap scan of the document's text
// for start tags, paired in document order with the tree's elements.

#ifndef OSTRA_TOOLS_OSTRA_FEATURES_LINE_MAP_H_
#define OSTRA_TOOLS_OSTRA_FEATURES_LINE_MAP_H_

#include <string>
#include <unordered_map>
#include <vector>

#include <boost/property_tree/ptree.hpp>

namespace ostra_features {

// One element start tag: its name and the line of its '<', counted from 1.
struct StartTag {
  std::string name;
  unsigned line = 0;
};

// The element start tags of `text` in document order, skipping comments,
// CDATA sections, processing instructions, declarations and end tags.
std::vector<StartTag> ScanStartTags(const std::string& text);

class LineMap {
 public:
  LineMap() = default;
  // Pairs the elements of `tree` (depth first, document order) with the
  // start tags of `text`. Where a tag's name disagrees with the element's,
  // the pairing stops and later elements get no line.
  LineMap(const std::string& text, const boost::property_tree::ptree& tree);

  // The line where `element` starts, or 0 when it is not known.
  unsigned LineOf(const boost::property_tree::ptree* element) const;

 private:
  std::unordered_map<const boost::property_tree::ptree*, unsigned> lines_;
};

}  // namespace ostra_features

#endif  // OSTRA_TOOLS_OSTRA_FEATURES_LINE_MAP_H_
