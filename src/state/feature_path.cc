#include "state/feature_path.h"

namespace ostra {
namespace {

// Yields the characters of the joined form of a raw text one at a time:
// leading and trailing '/' vanish and every run of '/' becomes one.
class JoinedCursor {
 public:
  explicit JoinedCursor(std::string_view raw) : raw_(raw), pos_(SkipSlashes(0)) {}

  bool Next(char& c) {
    if (pos_ >= raw_.size()) return false;
    if (raw_[pos_] != '/') {
      c = raw_[pos_++];
      return true;
    }
    pos_ = SkipSlashes(pos_);
    if (pos_ >= raw_.size()) return false;
    c = '/';
    return true;
  }

 private:
  std::size_t SkipSlashes(std::size_t from) const {
    const std::size_t next = raw_.find_first_not_of('/', from);
    return next == std::string_view::npos ? raw_.size() : next;
  }

  std::string_view raw_;
  std::size_t pos_;
};

}  // namespace

namespace internal {

int CompareWithJoined(std::string_view key, JoinedComponents joined) {
  JoinedCursor cursor(joined.raw);
  char c = 0;
  for (const char k : key) {
    if (!cursor.Next(c)) return 1;
    const auto uk = static_cast<unsigned char>(k);
    const auto uc = static_cast<unsigned char>(c);
    if (uk != uc) return uk < uc ? -1 : 1;
  }
  return cursor.Next(c) ? -1 : 0;
}

}  // namespace internal

std::string JoinedString(JoinedComponents joined) {
  std::string result;
  JoinedCursor cursor(joined.raw);
  char c = 0;
  while (cursor.Next(c)) result.push_back(c);
  return result;
}

}  // namespace ostra
