#include "model/line_map.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <utility>

#include "config/document_names.h"
#include "config/document_scanner.h"

namespace ostra_features {
namespace {

using boost::property_tree::ptree;

// The tags the library's own document scan meets, in document order, with
// their positions. The scan follows the reader's rules, so its element
// starts are the tree's elements, one for one.
class TagListener final : public ostra::DocumentScanListener {
 public:
  enum class Kind { kStart, kEnd, kText };
  struct Tag {
    std::string_view name;
    Position position;
    int depth;
    Kind kind;
  };

  explicit TagListener(const std::string& text) : text_(text), positions_(text) {}

  bool OnElementStart(std::size_t offset, std::size_t nameLength, int depth) override {
    tags_.push_back({Name(offset + 1, nameLength), PositionAt(offset), depth, Kind::kStart});
    return true;
  }
  bool OnElementEnd(std::size_t offset, std::size_t nameLength, int depth) override {
    tags_.push_back({Name(offset + 2, nameLength), PositionAt(offset), depth, Kind::kEnd});
    return true;
  }
  bool OnText(std::size_t offset, int depth) override {
    tags_.push_back({{}, PositionAt(offset), depth, Kind::kText});
    return true;
  }
  bool OnNumericReference(const ostra::NumericReference&) override { return true; }

  const std::vector<Tag>& tags() const { return tags_; }

 private:
  std::string_view Name(std::size_t offset, std::size_t length) const {
    return std::string_view(text_).substr(offset, length);
  }

  Position PositionAt(std::size_t offset) { return positions_.At(offset); }

  const std::string& text_;
  std::vector<Tag> tags_;
  PositionCounter positions_;
};

bool IsElementKey(const std::string& key) {
  return !ostra::IsNamed(key, ostra::names::kAttributes) &&
         !ostra::IsNamed(key, ostra::names::kText);
}

// The runs of text of each start tag, by its index: `texts` sorted by that
// index, each tag's runs in document order.
class TextRuns {
 public:
  explicit TextRuns(std::vector<std::pair<std::size_t, Position>> texts)
      : texts_(std::move(texts)) {
    std::stable_sort(texts_.begin(), texts_.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
  }

  // The runs of the start tag at `index`, as [begin, end) of texts().
  std::pair<std::size_t, std::size_t> Of(std::size_t index) const {
    const auto byIndex = [](const auto& text, std::size_t key) { return text.first < key; };
    const auto begin = std::lower_bound(texts_.begin(), texts_.end(), index, byIndex);
    const auto end =
        std::upper_bound(begin, texts_.end(), index,
                         [](std::size_t key, const auto& text) { return key < text.first; });
    return {static_cast<std::size_t>(begin - texts_.begin()),
            static_cast<std::size_t>(end - texts_.begin())};
  }
  const Position& At(std::size_t i) const { return texts_[i].second; }

 private:
  std::vector<std::pair<std::size_t, Position>> texts_;
};

constexpr std::size_t kNoTag = static_cast<std::size_t>(-1);

struct Pairing {
  const std::vector<StartTag>& tags;
  const TextRuns& texts;
  std::size_t next = 0;
  std::vector<std::pair<const ptree*, Position>>& positions;
  std::vector<std::pair<const ptree*, Position>>& textPositions;
};

// Assigns positions to the elements below `node`, whose start tag is at
// `index` (kNoTag for the document), and to its text children, which the
// reader keeps one a run, in order; false once a name disagrees.
bool PairElements(const ptree& node, std::size_t index, Pairing& pairing) {
  std::pair<std::size_t, std::size_t> runs{0, 0};
  if (index != kNoTag) runs = pairing.texts.Of(index);
  for (const ptree::value_type& child : node) {
    if (ostra::IsNamed(child.first, ostra::names::kText)) {
      if (runs.first < runs.second) {
        pairing.textPositions.emplace_back(&child.second, pairing.texts.At(runs.first++));
      }
      continue;
    }
    if (!IsElementKey(child.first)) continue;
    const std::vector<StartTag>& tags = pairing.tags;
    const std::size_t at = pairing.next;
    if (at >= tags.size() || tags[at].name != child.first) return false;
    pairing.positions.emplace_back(&child.second, tags[at].position);
    ++pairing.next;
    if (!PairElements(child.second, at, pairing)) return false;
  }
  return true;
}

void SortByElement(std::vector<std::pair<const ptree*, Position>>& positions) {
  std::sort(positions.begin(), positions.end(), [](const auto& a, const auto& b) {
    return std::less<const ptree*>()(a.first, b.first);
  });
}

Position Find(const std::vector<std::pair<const ptree*, Position>>& positions,
              const ptree* element) {
  const auto found = std::lower_bound(positions.begin(), positions.end(), element,
                                      [](const auto& entry, const ptree* key) {
                                        return std::less<const ptree*>()(entry.first, key);
                                      });
  return found == positions.end() || found->first != element ? Position{} : found->second;
}

// Notes the end tag `name` at `position` against the innermost open element
// and closes that element, as the library's reader does whatever the name.
// An end tag that names the enclosing element instead shows that the open
// one lacked its '/': both are closed then, so that one missing '/' is
// noted once and the tags after it pair up again.
void CloseElement(std::vector<StartTag>& open, std::string_view name, Position position,
                  TagScan& scan) {
  if (open.empty()) return;
  const StartTag closed = open.back();
  open.pop_back();
  if (name == closed.name) return;
  const bool enclosingNamed = !open.empty() && open.back().name == name;
  if (enclosingNamed) open.pop_back();
  scan.mismatches.push_back(
      {std::string(name), position, std::string(closed.name), closed.position, enclosingNamed});
}

}  // namespace

namespace {

// The code points in text[begin, end): every byte but a UTF-8 continuation
// byte starts one; a continuation byte that follows no byte of a multi-byte
// sequence is a code point of its own (a byte that is not UTF-8).
unsigned CodePointsIn(const std::string& text, std::size_t begin, std::size_t end) {
  unsigned count = 0;
  for (std::size_t i = begin; i < end; ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    const bool continuation = (byte & 0xC0) == 0x80;
    if (!continuation || i == begin || static_cast<unsigned char>(text[i - 1]) < 0x80) ++count;
  }
  return count;
}

}  // namespace

std::size_t NextLineBreak(const std::string& text, std::size_t from, std::size_t to) {
  const char* const begin = text.data();
  const void* found = std::memchr(begin + from, '\n', to - from);
  const std::size_t lf =
      found == nullptr ? to : static_cast<std::size_t>(static_cast<const char*>(found) - begin);
  // A '\r' before the '\n' is part of that break, unless a '\n' does not
  // follow it (the text's terminating NUL stands after its last byte).
  for (std::size_t at = from; at < lf; ++at) {
    const void* cr = std::memchr(begin + at, '\r', lf - at);
    if (cr == nullptr) break;
    at = static_cast<std::size_t>(static_cast<const char*>(cr) - begin);
    if (begin[at + 1] != '\n') return at;
  }
  return lf;
}

Position PositionCounter::At(std::size_t offset) {
  if (offset > text_.size()) offset = text_.size();
  while (counted_ < offset) {
    const std::size_t lineBreak = NextLineBreak(text_, counted_, offset);
    if (lineBreak == offset) {
      column_ += CodePointsIn(text_, counted_, offset);
      counted_ = offset;
      break;
    }
    counted_ = lineBreak + 1;
    ++line_;
    column_ = 1;
  }
  return {line_, column_, offset};
}

std::string WithLineFeeds(std::string text) {
  for (std::size_t at = NextLineBreak(text, 0, text.size()); at < text.size();
       at = NextLineBreak(text, at + 1, text.size())) {
    text[at] = '\n';
  }
  return text;
}

Position EndOf(const std::string& text) {
  std::size_t end = text.size();
  if (end > 0 && text[end - 1] == '\n') --end;
  if (end > 0 && text[end - 1] == '\r') --end;
  return PositionCounter(text).At(end);
}

TagScan ScanTags(const std::string& text) {
  TagListener listener(text);
  ostra::ScanDocument(text.c_str(), listener);
  const std::vector<TagListener::Tag>& tags = listener.tags();
  TagScan scan;
  std::vector<StartTag> open;
  // The start tag last met at each depth, which holds the text met at it.
  std::vector<std::size_t> startAtDepth;
  for (std::size_t i = 0; i < tags.size(); ++i) {
    const TagListener::Tag& tag = tags[i];
    if (tag.kind == TagListener::Kind::kText) {
      const auto depth = static_cast<std::size_t>(tag.depth);
      if (depth == 0 || depth > startAtDepth.size()) continue;
      scan.texts.emplace_back(startAtDepth[depth - 1], tag.position);
      continue;
    }
    if (tag.kind == TagListener::Kind::kEnd) {
      CloseElement(open, tag.name, tag.position, scan);
      continue;
    }
    const StartTag start{tag.name, tag.position};
    startAtDepth.resize(static_cast<std::size_t>(tag.depth) - 1);
    startAtDepth.push_back(scan.startTags.size());
    scan.startTags.push_back(start);
    // An element has content when the next tag is nested in it or ends it;
    // text between counts neither way.
    std::size_t next = i + 1;
    while (next < tags.size() && tags[next].kind == TagListener::Kind::kText) ++next;
    const bool hasContent =
        next < tags.size() &&
        tags[next].depth ==
            (tags[next].kind == TagListener::Kind::kEnd ? tag.depth : tag.depth + 1);
    if (hasContent) open.push_back(start);
  }
  return scan;
}

LineMap::LineMap(const std::string& text, const ptree& tree) {
  TagScan scan = ScanTags(text);
  positions_.reserve(scan.startTags.size());
  const TextRuns texts(std::move(scan.texts));
  Pairing pairing{scan.startTags, texts, 0, positions_, textPositions_};
  PairElements(tree, kNoTag, pairing);
  SortByElement(positions_);
  SortByElement(textPositions_);
  mismatches_ = std::move(scan.mismatches);
}

Position LineMap::PositionOf(const ptree* element) const { return Find(positions_, element); }

Position LineMap::TextPositionOf(const ptree* text) const { return Find(textPositions_, text); }

}  // namespace ostra_features
