// Hashed indexes over the manager's ordered containers of feature paths.
// The ordered containers stay the truth (tools list features in their
// order); an index only finds their entries in one hash look-up.

#ifndef OSTRA_SRC_LOOKUP_PATH_INDEX_H_
#define OSTRA_SRC_LOOKUP_PATH_INDEX_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include <boost/unordered/unordered_flat_set.hpp>

#include "lookup/path_hash.h"
#include "ostra/feature_manager.h"
#include "state/feature_containers.h"

namespace ostra {

// One slot of the state index: the entry, the text of its key (which lives
// as long as the entry and never moves) and its property list or null. The
// text is kept beside the entry so that comparing a key reads it and the
// entry's key length at once, rather than one after the other.
struct FeatureIndexSlot {
  const char* keyText;
  FeatureStateEntry* entry;
  const FeaturePropertyList* properties;

  std::string_view Key() const { return {keyText, entry->first.size()}; }
};

namespace internal {

// Hashes stored keys from their text and look-up keys by the hash they
// carry, so that the tables never hash a queried path a second time.
struct PathKeyHash {
  using is_transparent = void;
  // The folded 128-bit products spread every input bit over the whole
  // hash, so the tables use it as it is, without mixing it again.
  using is_avalanching = void;
  std::size_t operator()(std::string_view stored) const { return HashOfPath(stored); }
  std::size_t operator()(const FeatureIndexSlot& stored) const { return HashOfPath(stored.Key()); }
  std::size_t operator()(const HashedPath& key) const { return key.hash; }
};

struct PathKeyEqual {
  using is_transparent = void;
  bool operator()(std::string_view a, std::string_view b) const { return a == b; }
  bool operator()(const FeatureIndexSlot& a, const FeatureIndexSlot& b) const {
    return a.entry == b.entry;
  }
  bool operator()(const HashedPath& key, std::string_view stored) const {
    return key.Matches(stored);
  }
  bool operator()(std::string_view stored, const HashedPath& key) const {
    return key.Matches(stored);
  }
  bool operator()(const HashedPath& key, const FeatureIndexSlot& stored) const {
    return key.Matches(stored.Key());
  }
  bool operator()(const FeatureIndexSlot& stored, const HashedPath& key) const {
    return key.Matches(stored.Key());
  }
};

}  // namespace internal

// Every entry of the state map, each with the property list that the
// property map holds under the same path, or null. Loading stores a path's
// state before its properties, so every path of the property map is also a
// path of the state map (a list without a state entry would not be
// found). An entry costs 24 bytes of table space.
//
// Beside the table, a filter of two to four bytes per entry holds two bits
// for every path ever stored as disabled. A path whose bits are not all set
// is not stored as disabled, which settles the test of almost every
// ancestor of a query without a look-up; a path whose bits are set still
// has its entry looked up. Bits are never cleared when a path is enabled
// again (so the filter only errs towards a look-up) and the filter is
// rebuilt, larger, before it fills up.
//
// Every write goes through Assign or Add, which keep table and filter in
// agreement with the map. Not thread-safe for writing; concurrent reads are.
class FeatureStateIndex {
 public:
  // Indexes every entry of `states` and attaches the lists of
  // `properties`, replacing what the index held. Throws std::bad_alloc,
  // leaving the index empty.
  void Rebuild(FeatureStateMap& states, const FeaturePropertyMap& properties);

  // Sets the state of `entry`, an indexed entry whose path hashes to
  // `hash`. Throws std::bad_alloc before anything changed.
  void Assign(FeatureStateEntry& entry, std::size_t hash, bool enabled);

  // Indexes `entry`, an entry just inserted into the map under a path that
  // hashes to `hash`, with its state set and no properties. Throws
  // std::bad_alloc and then leaves the index as it was, not holding the
  // entry.
  void Add(FeatureStateEntry& entry, std::size_t hash);

  // The state map entry stored under `key`, or null.
  FeatureStateEntry* FindState(const HashedPath& key) const {
    const auto found = entries_.find(key);
    return found == entries_.end() ? nullptr : found->entry;
  }
  // The property list stored under `key`, or null.
  const FeaturePropertyList* FindProperties(const HashedPath& key) const {
    const auto found = entries_.find(key);
    return found == entries_.end() ? nullptr : found->properties;
  }
  // False when no entry stored under `key` holds false; true when one may.
  bool MayBeDisabled(const HashedPath& key) const {
    if (disabledFilter_.empty()) return false;
    const std::uint64_t bits = FilterBits(key.hash);
    return (disabledFilter_[FilterWord(key.hash)] & bits) == bits;
  }

  std::size_t size() const { return entries_.size(); }
  // Bytes of the table's and the filter's own storage, as the benchmarks
  // report them.
  std::size_t StorageBytes() const {
    // The slots, and sixteen bytes of metadata per group of fifteen slots.
    constexpr std::size_t kSlotsPerGroup = 15;
    constexpr std::size_t kMetadataPerGroup = 16;
    const std::size_t slots = entries_.bucket_count();
    return slots * sizeof(decltype(entries_)::value_type) +
           (slots / kSlotsPerGroup + 1) * kMetadataPerGroup +
           disabledFilter_.size() * sizeof(std::uint64_t);
  }

 private:
  static constexpr std::size_t kMinFilterWords = 64;
  // Paths noted per filter word before the filter grows: eight bits each.
  static constexpr std::size_t kNotesPerWord = 8;

  std::size_t FilterWord(std::size_t hash) const {
    return (hash >> 32) & (disabledFilter_.size() - 1);
  }
  static std::uint64_t FilterBits(std::size_t hash) {
    return (std::uint64_t{1} << (hash & 63)) | (std::uint64_t{1} << ((hash >> 6) & 63));
  }
  // Makes room for one more disabled path, rebuilding the filter from the
  // table when it is full.
  void ReserveDisabled();
  void RebuildFilter();
  void NoteDisabled(std::size_t hash) {
    disabledFilter_[FilterWord(hash)] |= FilterBits(hash);
    ++disabledNoted_;
  }

  boost::unordered_flat_set<FeatureIndexSlot, internal::PathKeyHash, internal::PathKeyEqual>
      entries_;
  std::vector<std::uint64_t> disabledFilter_;
  std::size_t disabledNoted_ = 0;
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

// Every index of one manager; see state/manager_indexes.h. Each follows
// the container it indexes: it is built with it and changes with it.
struct ManagerIndexes {
  FeatureStateIndex features;  // featureStates with featureProperties
  FeaturePathSetIndex alwaysOn;
  FeaturePathSetIndex suppressible;
};

}  // namespace ostra

#endif  // OSTRA_SRC_LOOKUP_PATH_INDEX_H_
