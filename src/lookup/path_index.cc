#include "lookup/path_index.h"

namespace ostra {

void FeatureStateIndex::Rebuild(FeatureStateMap& states, const FeaturePropertyMap& properties) {
  entries_.clear();
  try {
    entries_.reserve(states.size());
    // Both maps are in the same order, so one walk through both pairs each
    // list with its entry.
    auto list = properties.begin();
    for (FeatureStateEntry& entry : states) {
      while (list != properties.end() && list->first < entry.first) ++list;
      const FeaturePropertyList* entryList = nullptr;
      if (list != properties.end() && list->first == entry.first) {
        entryList = &list->second;
        ++list;
      }
      entries_.insert({entry.first.data(), &entry, entryList});
    }
    RebuildFilter();
  } catch (...) {
    entries_.clear();
    disabledFilter_.clear();
    disabledNoted_ = 0;
    throw;
  }
}

void FeatureStateIndex::Assign(FeatureStateEntry& entry, std::size_t hash, bool enabled) {
  if (!enabled) ReserveDisabled();
  entry.second = enabled;
  if (!enabled) NoteDisabled(hash);
}

void FeatureStateIndex::Add(FeatureStateEntry& entry, std::size_t hash) {
  if (!entry.second) ReserveDisabled();
  entries_.insert({entry.first.data(), &entry, nullptr});
  if (!entry.second) NoteDisabled(hash);
}

void FeatureStateIndex::ReserveDisabled() {
  if (disabledNoted_ < disabledFilter_.size() * kNotesPerWord) return;
  RebuildFilter();
}

// Sized for twice the entries there are, so that it takes as many new
// disabled paths again before the next rebuild, which therefore costs a
// constant amount per write on average.
void FeatureStateIndex::RebuildFilter() {
  std::size_t words = kMinFilterWords;
  while (words * kNotesPerWord < 2 * (entries_.size() + 1)) words *= 2;
  std::vector<std::uint64_t> filter(words, 0);
  filter.swap(disabledFilter_);
  disabledNoted_ = 0;
  for (const FeatureIndexSlot& slot : entries_) {
    if (!slot.entry->second) NoteDisabled(HashOfPath(slot.Key()));
  }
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
