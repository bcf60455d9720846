#include "line_map.h"

#include <cstring>

#include "config/document_names.h"

namespace ostra_features {
namespace {

using boost::property_tree::ptree;

constexpr char kTextKey[] = "<xmltext>";

// Walks the text and counts lines and columns on the way.
class Cursor {
 public:
  explicit Cursor(const std::string& text) : text_(text) {}

  bool AtEnd() const { return pos_ >= text_.size(); }
  char Peek(std::size_t ahead = 0) const {
    return pos_ + ahead < text_.size() ? text_[pos_ + ahead] : '\0';
  }
  bool LookingAt(const char* literal) const {
    return text_.compare(pos_, std::strlen(literal), literal) == 0;
  }
  Position position() const { return {line_, static_cast<unsigned>(pos_ - lineStart_ + 1)}; }

  void Advance() {
    if (text_[pos_] == '\n') {
      ++line_;
      lineStart_ = pos_ + 1;
    }
    ++pos_;
  }
  // Moves to the next '<', counting the lines on the way.
  void SkipToTag() {
    while (!AtEnd() && text_[pos_] != '<') Advance();
  }
  // Moves past the next `terminator`, or to the end.
  void SkipPast(const char* terminator) {
    const std::size_t length = std::strlen(terminator);
    while (!AtEnd() && !LookingAt(terminator)) Advance();
    for (std::size_t i = 0; i < length && !AtEnd(); ++i) Advance();
  }
  // Moves past the next '>' that stands outside quotes and brackets; true
  // when the character before it was '/', which ends an empty-element tag.
  bool SkipTagRest() {
    char quote = 0;
    int brackets = 0;
    char previous = 0;
    while (!AtEnd()) {
      const char c = Peek();
      Advance();
      if (quote != 0) {
        if (c == quote) quote = 0;
      } else if (c == '"' || c == '\'') {
        quote = c;
      } else if (c == '[') {
        ++brackets;
      } else if (c == ']') {
        --brackets;
      } else if (c == '>' && brackets <= 0) {
        return previous == '/';
      }
      previous = c;
    }
    return false;
  }
  std::string_view ReadName() {
    const std::size_t begin = pos_;
    while (!AtEnd() && std::strchr(" \t\r\n/>?=", Peek()) == nullptr) Advance();
    return std::string_view(text_).substr(begin, pos_ - begin);
  }

 private:
  const std::string& text_;
  std::size_t pos_ = 0;
  std::size_t lineStart_ = 0;
  unsigned line_ = 1;
};

bool IsElementKey(const std::string& key) {
  return !ostra::IsNamed(key, ostra::names::kAttributes) && !ostra::IsNamed(key, kTextKey);
}

// Assigns positions to the elements below `node`; false once a name
// disagrees.
bool PairElements(const ptree& node, const std::vector<StartTag>& tags, std::size_t& next,
                  std::unordered_map<const ptree*, Position>& positions) {
  for (const ptree::value_type& child : node) {
    if (!IsElementKey(child.first)) continue;
    if (next >= tags.size() || tags[next].name != child.first) return false;
    positions.emplace(&child.second, tags[next++].position);
    if (!PairElements(child.second, tags, next, positions)) return false;
  }
  return true;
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

TagScan ScanTags(const std::string& text) {
  TagScan scan;
  std::vector<StartTag> open;
  Cursor cursor(text);
  for (cursor.SkipToTag(); !cursor.AtEnd(); cursor.SkipToTag()) {
    const Position position = cursor.position();
    if (cursor.LookingAt("<!--")) {
      cursor.SkipPast("-->");
    } else if (cursor.LookingAt("<![CDATA[")) {
      cursor.SkipPast("]]>");
    } else if (cursor.LookingAt("<?")) {
      cursor.SkipPast("?>");
    } else if (cursor.Peek(1) == '!') {
      cursor.SkipTagRest();
    } else if (cursor.Peek(1) == '/') {
      cursor.Advance();
      cursor.Advance();
      const std::string_view name = cursor.ReadName();
      cursor.SkipTagRest();
      CloseElement(open, name, position, scan);
    } else {
      cursor.Advance();
      const StartTag tag{cursor.ReadName(), position};
      scan.startTags.push_back(tag);
      if (!cursor.SkipTagRest()) open.push_back(tag);
    }
  }
  return scan;
}

LineMap::LineMap(const std::string& text, const ptree& tree) {
  TagScan scan = ScanTags(text);
  positions_.reserve(scan.startTags.size());
  std::size_t next = 0;
  PairElements(tree, scan.startTags, next, positions_);
  mismatches_ = std::move(scan.mismatches);
}

Position LineMap::PositionOf(const ptree* element) const {
  const auto found = positions_.find(element);
  return found == positions_.end() ? Position{} : found->second;
}

}  // namespace ostra_features
