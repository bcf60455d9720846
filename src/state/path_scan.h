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
  // A walk that has added the components of `path` up to `end`, starting
  // at `begin`, whose joined form hashes as `chain`.
  AncestorWalk(std::string_view path, std::size_t begin, std::size_t end, bool contiguous,
               PathHashChain chain)
      : path_(path), begin_(begin), end_(end), contiguous_(contiguous), chain_(chain) {}

  std::size_t End() const { return end_; }

  // The ancestor made of the components added so far.
  HashedPath Key() const {
    return {std::string_view(path_.data() + begin_, end_ - begin_), !contiguous_, chain_.Value()};
  }

  // `component` is the next component, a view into the path.
  void Add(std::string_view component) {
    const auto start = static_cast<std::size_t>(component.data() - path_.data());
    if (start != end_ + 1) contiguous_ = false;
    end_ = start + component.size();
    chain_.Add(component);
  }

 private:
  std::string_view path_;
  std::size_t begin_;  // where the first component starts
  std::size_t end_;    // where the last added component ends
  bool contiguous_;
  PathHashChain chain_;
};

// The key of a path exactly as written and the keys of its ancestors,
// shortest first, from one pass over the path. The path's own hash covers
// every piece between '/', empty ones included; while there are none, the
// pieces are the components, and the hash of the path is the chain of its
// ancestors extended by the last component, so the path is hashed once.
// The keys of the first kRecordedAncestors ancestors are kept; deeper ones
// are worked out again when visited.
class PathScan {
 public:
  static constexpr std::size_t kRecordedAncestors = 8;

  explicit PathScan(std::string_view path) : path_(path) {
    PathHashChain chain;  // the components so far
    PathHashChain exact;  // every piece so far, once one of them was empty
    bool sawEmptyPiece = false;
    // Each '/' but one between two components, and each '/' before the
    // first or after the last, ends an empty piece.
    const auto addEmptyPieces = [&](std::size_t count) {
      if (!sawEmptyPiece) exact = chain;
      sawEmptyPiece = true;
      for (; count > 0; --count) exact.Add(std::string_view());
    };
    // Kept in locals while scanning, so that they stay in registers.
    std::size_t end = kNone;  // where the last component ends
    std::size_t begin = 0;
    std::size_t count = 0;
    bool contiguous = true;
    CharTokenCursor components(path, kPathSeparator.front());
    std::string_view component;
    while (components.Next(component)) {
      const auto start = static_cast<std::size_t>(component.data() - path.data());
      if (end == kNone) {
        begin = start;
        if (start != 0) addEmptyPieces(start);
      } else {
        // The components so far turn out to name an ancestor.
        if (count <= kRecordedAncestors) recorded_[count - 1] = {end, chain.Value(), contiguous};
        if (start != end + 1) {
          contiguous = false;
          addEmptyPieces(start - end - 1);
        }
      }
      chain.Add(component);
      if (sawEmptyPiece) exact.Add(component);
      end = start + component.size();
      ++count;
    }
    if (end == kNone) {
      addEmptyPieces(path.size() + 1);
    } else if (end != path.size()) {
      addEmptyPieces(path.size() - end);
    }
    begin_ = begin;
    components_ = count;
    own_ = {path, false, sawEmptyPiece ? exact.Value() : chain.Value()};
  }

  const HashedPath& Own() const { return own_; }

  // Calls `visit(ancestor)` for each ancestor, shortest first, until it
  // returns false; returns whether it was never stopped.
  template <class Visitor>
  bool ForEachAncestor(Visitor&& visit) const {
    const std::size_t ancestors = components_ == 0 ? 0 : components_ - 1;
    const std::size_t recorded = std::min(ancestors, kRecordedAncestors);
    for (std::size_t k = 0; k < recorded; ++k) {
      const Ancestor& ancestor = recorded_[k];
      const HashedPath key{std::string_view(path_.data() + begin_, ancestor.end - begin_),
                           !ancestor.contiguous, ancestor.hash};
      if (!visit(key)) return false;
    }
    if (ancestors <= kRecordedAncestors) return true;
    // Deeper ancestors: the walk goes on from the last recorded one, whose
    // next component follows it.
    const Ancestor& last = recorded_[kRecordedAncestors - 1];
    AncestorWalk walk(path_, begin_, last.end, last.contiguous, PathHashChain::Resumed(last.hash));
    CharTokenCursor components(path_.substr(last.end), kPathSeparator.front());
    std::string_view component;
    components.Next(component);  // the component after the last recorded ancestor
    walk.Add(component);
    while (components.Next(component)) {
      if (!visit(walk.Key())) return false;
      walk.Add(component);
    }
    return true;
  }

 private:
  static constexpr std::size_t kNone = std::string_view::npos;

  // An ancestor: the components from begin_ up to `end`.
  struct Ancestor {
    std::size_t end;
    std::size_t hash;  // of the joined components
    bool contiguous;
  };

  std::string_view path_;
  HashedPath own_;
  std::size_t begin_ = 0;  // where the first component starts
  std::size_t components_ = 0;
  Ancestor recorded_[kRecordedAncestors];
};

}  // namespace ostra

#endif  // OSTRA_SRC_STATE_PATH_SCAN_H_
