#include "line_map.h"

#include <cstring>

namespace ostra_features {
namespace {

using boost::property_tree::ptree;

// Walks the text and counts lines on the way.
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
  unsigned line() const { return line_; }

  void Advance() {
    if (text_[pos_] == '\n') ++line_;
    ++pos_;
  }
  // Moves past the next `terminator`, or to the end.
  void SkipPast(const char* terminator) {
    while (!AtEnd() && !LookingAt(terminator)) Advance();
    for (std::size_t i = 0; i < std::strlen(terminator) && !AtEnd(); ++i) Advance();
  }
  // Moves past the next '>' that stands outside quotes and brackets.
  void SkipTagRest() {
    char quote = 0;
    int brackets = 0;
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
        return;
      }
    }
  }
  std::string ReadName() {
    std::string name;
    while (!AtEnd() && std::strchr(" \t\r\n/>?=", Peek()) == nullptr) {
      name.push_back(Peek());
      Advance();
    }
    return name;
  }

 private:
  const std::string& text_;
  std::size_t pos_ = 0;
  unsigned line_ = 1;
};

bool IsElementKey(const std::string& key) { return key != "<xmlattr>" && key != "<xmltext>"; }

// Assigns lines to the elements below `node`; false once a name disagrees.
bool PairElements(const ptree& node, const std::vector<StartTag>& tags, std::size_t& next,
                  std::unordered_map<const ptree*, unsigned>& lines) {
  for (const ptree::value_type& child : node) {
    if (!IsElementKey(child.first)) continue;
    if (next >= tags.size() || tags[next].name != child.first) return false;
    lines[&child.second] = tags[next++].line;
    if (!PairElements(child.second, tags, next, lines)) return false;
  }
  return true;
}

}  // namespace

std::vector<StartTag> ScanStartTags(const std::string& text) {
  std::vector<StartTag> tags;
  Cursor cursor(text);
  while (!cursor.AtEnd()) {
    if (cursor.Peek() != '<') {
      cursor.Advance();
      continue;
    }
    const unsigned line = cursor.line();
    if (cursor.LookingAt("<!--")) {
      cursor.SkipPast("-->");
    } else if (cursor.LookingAt("<![CDATA[")) {
      cursor.SkipPast("]]>");
    } else if (cursor.LookingAt("<?")) {
      cursor.SkipPast("?>");
    } else if (cursor.Peek(1) == '!' || cursor.Peek(1) == '/') {
      cursor.SkipTagRest();
    } else {
      cursor.Advance();
      tags.push_back({cursor.ReadName(), line});
      cursor.SkipTagRest();
    }
  }
  return tags;
}

LineMap::LineMap(const std::string& text, const ptree& tree) {
  const std::vector<StartTag> tags = ScanStartTags(text);
  std::size_t next = 0;
  PairElements(tree, tags, next, lines_);
}

unsigned LineMap::LineOf(const ptree* element) const {
  const auto found = lines_.find(element);
  return found == lines_.end() ? 0 : found->second;
}

}  // namespace ostra_features
