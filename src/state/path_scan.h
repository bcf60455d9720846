// One pass over a feature path that yields the look-up keys of the path
// and of its ancestors, each with its hash.

#ifndef OSTRA_SRC_STATE_PATH_SCAN_H_
#define OSTRA_SRC_STATE_PATH_SCAN_H_

#include <algorithm>
#include <cstddef>
#include <string_view>

#include "state/feature_path.h"
#include "state/path_hash.h"
#include "state/split_tokens.h"

namespace ostra {

// The ancestors of a path, one component longer each time, as keys: while
// single '/' stand between the components an ancestor is a slice of the
// path itself (a leading '/' aside), otherwise a raw slice compared through
// its joined form. Each ancestor's hash extends the one before it by one
// component.
class AncestorWalk {
 public:
  explicit AncestorWalk(std::string_view path) : path_(path) {}

  bool Empty() const { return end_ == kNone; }
  // Where the last added component ends; not when Empty().
  std::size_t End() const { return end_; }
  const PathHashChain& Chain() const { return chain_; }

  // The ancestor made of the components added so far; not when Empty().
  HashedPath Key() const {
    return {path_.substr(begin_, end_ - begin_), !contiguous_, chain_.Value()};
  }

  // `component` is the next component, a view into the path.
  void Add(std::string_view component) {
    const auto start = static_cast<std::size_t>(component.data() - path_.data());
    if (Empty()) {
      begin_ = start;
    } else if (start != end_ + 1) {
      contiguous_ = false;
    }
    end_ = start + component.size();
    chain_.Add(component);
  }

 private:
  static constexpr std::size_t kNone = std::string_view::npos;

  std::string_view path_;
  std::size_t begin_ = kNone;  // where the first component starts
  std::size_t end_ = kNone;    // where the last added component ends
  bool contiguous_ = true;
  PathHashChain chain_;
};

// The key of a path exactly as written and the keys of its ancestors,
// shortest first, from one pass over the path. The path's own hash covers
// every piece between '/', empty ones included; where there are none, it
// is the hash of the last ancestor chain extended by the last component, so
// the path is hashed once. The keys of the first kRecordedAncestors
// ancestors are kept; deeper ones are worked out again when visited.
class PathScan {
 public:
  static constexpr std::size_t kRecordedAncestors = 8;

  explicit PathScan(std::string_view path) : path_(path), walk_(path), resume_(path) {
    PathHashChain exact;  // the pieces of the path, once one of them is empty
    bool sawEmptyPiece = false;
    const auto addEmptyPieces = [&](std::size_t count) {
      if (count == 0) return;
      if (!sawEmptyPiece) exact = walk_.Chain();
      sawEmptyPiece = true;
      for (; count > 0; --count) exact.Add(std::string_view());
    };
    ForEachToken(path, kPathSeparator, [&](std::string_view component) {
      const auto start = static_cast<std::size_t>(component.data() - path.data());
      // The '/' before a component, but one between components, each end an
      // empty piece.
      addEmptyPieces(walk_.Empty() ? start : start - walk_.End() - 1);
      if (!walk_.Empty() && components_ <= kRecordedAncestors) {
        recorded_[components_ - 1] = walk_.Key();
        if (components_ == kRecordedAncestors) resume_ = walk_;
      }
      walk_.Add(component);
      if (sawEmptyPiece) exact.Add(component);
      ++components_;
      return true;
    });
    // Each '/' after the last component ends an empty piece, and a path
    // without components is made of empty pieces alone.
    addEmptyPieces(walk_.Empty() ? path.size() + 1 : path.size() - walk_.End());
    own_ = {path, false, sawEmptyPiece ? exact.Value() : walk_.Chain().Value()};
  }

  const HashedPath& Own() const { return own_; }

  // Calls `visit(ancestor)` for each ancestor, shortest first, until it
  // returns false; returns whether it was never stopped.
  template <class Visitor>
  bool ForEachAncestor(Visitor&& visit) const {
    const std::size_t ancestors = components_ == 0 ? 0 : components_ - 1;
    const std::size_t recorded = std::min(ancestors, kRecordedAncestors);
    for (std::size_t k = 0; k < recorded; ++k) {
      if (!visit(recorded_[k])) return false;
    }
    if (ancestors <= kRecordedAncestors) return true;
    // Deeper ancestors: the walk goes on from the last recorded one, whose
    // next component follows it.
    AncestorWalk walk = resume_;
    bool resumed = false;
    return ForEachToken(path_.substr(walk.End()), kPathSeparator, [&](std::string_view component) {
      if (resumed && !visit(walk.Key())) return false;
      resumed = true;
      walk.Add(component);
      return true;
    });
  }

 private:
  std::string_view path_;
  HashedPath own_;
  AncestorWalk walk_;    // every component of the path
  AncestorWalk resume_;  // the first kRecordedAncestors components
  std::size_t components_ = 0;
  HashedPath recorded_[kRecordedAncestors];
};

}  // namespace ostra

#endif  // OSTRA_SRC_STATE_PATH_SCAN_H_
