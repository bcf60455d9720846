/*
 * Compares a manager's index with its state and property maps in both directions, and stops at the
 * first mismatch, which the failure message describes.
 */
#include "support/index_agreement.h"

namespace ostra_test {

::testing::AssertionResult IndexAgreesWithMembers(const ostra::FeatureManagerImpl& manager) {
  const ostra::FeatureStateIndex& index = manager.feature_indexes().features;
  const auto& states = manager.feature_states();
  const auto& properties = manager.feature_properties();
  if (index.size() != states.size()) {
    return ::testing::AssertionFailure()
           << "the index holds " << index.size() << " entries, the map " << states.size();
  }
  for (const auto& entry : states) {
    const ostra::HashedPath key = ostra::HashedPath::Exact(entry.first);
    // Addresses are compared, so an equal copy fails. As the sizes match, this also leaves no room
    // for an extra index entry.
    if (index.FindState(key) != &entry) {
      return ::testing::AssertionFailure() << "'" << entry.first << "' is not found as stored";
    }
    // An enabled entry that passes the filter is no mismatch.
    if (!entry.second && !index.MayBeDisabled(key)) {
      return ::testing::AssertionFailure() << "'" << entry.first << "' is disabled, unfiltered";
    }
    const auto list = properties.find(entry.first);
    const ostra::FeaturePropertyList* expected = list == properties.end() ? nullptr : &list->second;
    if (index.FindProperties(key) != expected) {
      return ::testing::AssertionFailure() << "'" << entry.first << "' has the wrong properties";
    }
  }
  // The loop above starts from the states, so it would miss a property list whose path has none.
  for (const auto& list : properties) {
    if (states.count(list.first) == 0) {
      return ::testing::AssertionFailure() << "'" << list.first << "' has properties, no state";
    }
  }
  return ::testing::AssertionSuccess();
}

}  // namespace ostra_test
