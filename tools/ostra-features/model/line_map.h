// Positions of the elements of a configuration tree. The tree itself
// carries none, so they come from the library's own scan of the document
// (the one its reader's checks listen to), whose element starts pair one for
// one, in document order, with the tree's elements. The same scan's end tags
// show those that do not name the element they close, which the library's
// reader lets pass.

#ifndef OSTRA_TOOLS_OSTRA_FEATURES_MODEL_LINE_MAP_H_
#define OSTRA_TOOLS_OSTRA_FEATURES_MODEL_LINE_MAP_H_

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <boost/property_tree/ptree.hpp>

namespace ostra_features {

// A place in a document: line and column, both counted from 1, the column
// in Unicode code points (a byte that is not UTF-8 counts one), as SARIF
// and editors count them; 0 when not known.
struct Position {
  unsigned line = 0;
  unsigned column = 0;
  // The byte offset in the text, where the position is that of a tag
  // found by the scan; kNoOffset otherwise.
  static constexpr std::size_t kNoOffset = static_cast<std::size_t>(-1);
  std::size_t offset = kNoOffset;
};

// Turns byte offsets into a text, given in increasing order, into
// positions; each byte of the text is looked at once in all.
class PositionCounter {
 public:
  // A UTF-8 byte-order mark takes no column, as editors show none.
  explicit PositionCounter(const std::string& text)
      : text_(text), counted_(text.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0) {}
  // The position of the byte at `offset`, which is no smaller than the
  // offset of the previous call.
  Position At(std::size_t offset);

 private:
  const std::string& text_;
  std::size_t counted_ = 0;  // the bytes before it are counted
  unsigned line_ = 1;
  unsigned column_ = 1;  // of the byte at counted_
};

// The offset of the first line break in text[from, to): a '\n', or a '\r'
// that no '\n' follows (a line end of CR alone, which XML reads as one);
// `to` when there is none.
std::size_t NextLineBreak(const std::string& text, std::size_t from, std::size_t to);

// `text` with each line end of CR alone made a '\n', byte for byte else, so
// that a reader that counts lines at '\n' counts them as XML does.
std::string WithLineFeeds(std::string text);

// Where the text ends: just after its last character, on its last line. A
// line break that ends the text starts no line of its own, as editors and
// line counts see it.
Position EndOf(const std::string& text);

// One element start tag: its name and the position of its '<'.
struct StartTag {
  std::string_view name;
  Position position;
};

// An end tag that names another element than the one it closes. When the
// end tag names the element that encloses the open one, the open one most
// likely lacks the '/' of an empty-element tag; otherwise the end tag is
// most likely misspelled.
struct TagMismatch {
  std::string endName;
  Position endTag;
  std::string openName;
  Position openTag;
  bool openLacksSlash = false;
};

// What the scan of a document's text finds: the start tags in document
// order and the end tags that do not match. The scan ends where the reader
// would reject the text, since the reader meets nothing after that.
struct TagScan {
  std::vector<StartTag> startTags;
  std::vector<TagMismatch> mismatches;
  // Where each run of text starts, by the index in startTags of the
  // element that holds it, in document order.
  std::vector<std::pair<std::size_t, Position>> texts;
};

// Scans `text`, which must outlive the result (the names view it).
TagScan ScanTags(const std::string& text);

class LineMap {
 public:
  LineMap() = default;
  // Pairs the elements of `tree` (depth first, document order) with the
  // start tags of `text`. Where a tag's name disagrees with the element's,
  // the pairing stops and later elements get no position.
  LineMap(const std::string& text, const boost::property_tree::ptree& tree);

  // Where `element` starts, or {0, 0} when it is not known.
  Position PositionOf(const boost::property_tree::ptree* element) const;
  unsigned LineOf(const boost::property_tree::ptree* element) const {
    return PositionOf(element).line;
  }
  // Where the run of text that the tree holds as `text` (a text child of
  // an element) starts, or {0, 0} when it is not known.
  Position TextPositionOf(const boost::property_tree::ptree* text) const;
  const std::vector<TagMismatch>& mismatches() const { return mismatches_; }

 private:
  // Sorted by element, for look-ups by binary search: a vector filled in
  // one go costs far less than a hash map of every element.
  std::vector<std::pair<const boost::property_tree::ptree*, Position>> positions_;
  std::vector<std::pair<const boost::property_tree::ptree*, Position>> textPositions_;
  std::vector<TagMismatch> mismatches_;
};

}  // namespace ostra_features

#endif  // OSTRA_TOOLS_OSTRA_FEATURES_MODEL_LINE_MAP_H_
