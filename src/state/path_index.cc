#include "state/path_index.h"

namespace ostra {

void FeatureStateIndex::Rebuild(FeatureStateMap& states, const FeaturePropertyMap& properties) {
  entries_.clear();
  try {
    entries_.reserve(states.size());
    // Both maps are in the same order, so one walk through both pairs each
    // list with its entry.
    const FeaturePathLess less;
    auto list = properties.begin();
    for (FeatureStateEntry& entry : states) {
      while (list != properties.end() && less(list->first, entry.first)) ++list;
      const FeaturePropertyList* entryList = nullptr;
      if (list != properties.end() && list->first == entry.first) {
        entryList = &list->second;
        ++list;
      }
      entries_.emplace(&entry, entryList);
    }
  } catch (...) {
    entries_.clear();
    throw;
  }
}

void FeatureStateIndex::Add(FeatureStateEntry& entry) { entries_.emplace(&entry, nullptr); }

std::size_t FeatureStateIndex::TableBytes() const {
  // The slots, and sixteen bytes of metadata per group of fifteen slots.
  constexpr std::size_t kSlotsPerGroup = 15;
  constexpr std::size_t kMetadataPerGroup = 16;
  const std::size_t slots = entries_.bucket_count();
  return slots * sizeof(decltype(entries_)::value_type) +
         (slots / kSlotsPerGroup + 1) * kMetadataPerGroup;
}

void FeaturePathSetIndex::Rebuild(const FeaturePathSet& paths) {
  filter_.fill(0);
  paths_.clear();
  try {
    paths_.reserve(paths.size());
    for (const std::string& path : paths) {
      paths_.emplace(path);
      const std::size_t bit = FilterBit(HashOfPath(path));
      filter_[bit / kWordBits] |= std::uint64_t{1} << (bit % kWordBits);
    }
  } catch (...) {
    filter_.fill(0);
    paths_.clear();
    throw;
  }
}

}  // namespace ostra
