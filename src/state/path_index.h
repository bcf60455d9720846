// Hashed indexes over the manager's ordered containers of feature paths.
// The ordered containers stay the truth (tools list features in their
// order); an index only finds their entries in one hash look-up.

#ifndef OSTRA_SRC_STATE_PATH_INDEX_H_
#define OSTRA_SRC_STATE_PATH_INDEX_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <map>
#include <set>
#include <string>
#include <string_view>

#include <boost/unordered/unordered_flat_map.hpp>
#include <boost/unordered/unordered_flat_set.hpp>

#include "ostra/feature_manager.h"
#include "state/feature_path.h"
#include "state/path_hash.h"

namespace ostra {

using FeatureStateMap = std::map<std::string, bool, FeaturePathLess>;
using FeaturePropertyMap = std::map<std::string, FeaturePropertyList, FeaturePathLess>;
using FeaturePathSet = std::set<std::string, FeaturePathLess>;

// An entry of the state map; map nodes never move, so an index may point
// at them for as long as the entry exists.
using FeatureStateEntry = FeatureStateMap::value_type;

namespace internal {

// Hashes stored keys from their text and look-up keys by the hash they
// carry, so that the tables never hash a queried path a second time.
struct PathKeyHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view stored) const { return HashOfPath(stored); }
  std::size_t operator()(const FeatureStateEntry* stored) const {
    return HashOfPath(stored->first);
  }
  std::size_t operator()(const HashedPath& key) const { return key.hash; }
};

struct PathKeyEqual {
  using is_transparent = void;
  bool operator()(std::string_view a, std::string_view b) const { return a == b; }
  bool operator()(const FeatureStateEntry* a, const FeatureStateEntry* b) const { return a == b; }
  bool operator()(const HashedPath& key, std::string_view stored) const {
    return key.Matches(stored);
  }
  bool operator()(std::string_view stored, const HashedPath& key) const {
    return key.Matches(stored);
  }
  bool operator()(const HashedPath& key, const FeatureStateEntry* stored) const {
    return key.Matches(stored->first);
  }
  bool operator()(const FeatureStateEntry* stored, const HashedPath& key) const {
    return key.Matches(stored->first);
  }
};

}  // namespace internal

// Every entry of the state map, each with the property list that the
// property map holds under the same path, or null. Loading stores a path's
// state before its properties, so every path of the property map is also a
// path of the state map (a list without a state entry would not be
// found). An entry costs 16 bytes of table space.
//
// Not thread-safe for writing; concurrent Find calls only read.
class FeatureStateIndex {
 public:
  // Indexes every entry of `states` and attaches the lists of
  // `properties`, replacing what the index held. Throws std::bad_alloc,
  // leaving the index empty.
  void Rebuild(FeatureStateMap& states, const FeaturePropertyMap& properties);

  // Adds `entry`, which must not be indexed yet and has no properties.
  // Throws std::bad_alloc and then leaves the index as it was.
  void Add(FeatureStateEntry& entry);

  // The state map entry stored under `key`, or null.
  FeatureStateEntry* FindState(const HashedPath& key) const {
    const auto found = entries_.find(key);
    return found == entries_.end() ? nullptr : found->first;
  }
  // The property list stored under `key`, or null.
  const FeaturePropertyList* FindProperties(const HashedPath& key) const {
    const auto found = entries_.find(key);
    return found == entries_.end() ? nullptr : found->second;
  }

  std::size_t size() const { return entries_.size(); }
  // Bytes of the table's own storage.
  std::size_t TableBytes() const;

 private:
  boost::unordered_flat_map<FeatureStateEntry*, const FeaturePropertyList*, internal::PathKeyHash,
                            internal::PathKeyEqual>
      entries_;
};

// The paths of a built-in set, behind a bit per hash value that settles
// almost every look-up of a path the set does not hold without touching
// the table or comparing a string.
class FeaturePathSetIndex {
 public:
  // Indexes every path of `paths`, replacing what the index held. Throws
  // std::bad_alloc, leaving the index empty.
  void Rebuild(const FeaturePathSet& paths);

  bool Holds(const HashedPath& key) const {
    if (!MayHold(key.hash)) return false;
    return paths_.find(key) != paths_.end();
  }

  std::size_t size() const { return paths_.size(); }

 private:
  static constexpr int kFilterBitsLog2 = 12;
  static constexpr std::size_t kFilterBits = std::size_t{1} << kFilterBitsLog2;
  static constexpr std::size_t kWordBits = 64;

  static std::size_t FilterBit(std::size_t hash) {
    // The top bits: the table itself works from a mix of all of them.
    return hash >> (std::numeric_limits<std::size_t>::digits - kFilterBitsLog2);
  }
  bool MayHold(std::size_t hash) const {
    const std::size_t bit = FilterBit(hash);
    return (filter_[bit / kWordBits] >> (bit % kWordBits) & 1u) != 0;
  }

  std::array<std::uint64_t, kFilterBits / kWordBits> filter_{};
  boost::unordered_flat_set<std::string_view, internal::PathKeyHash, internal::PathKeyEqual> paths_;
};

}  // namespace ostra

#endif  // OSTRA_SRC_STATE_PATH_INDEX_H_
