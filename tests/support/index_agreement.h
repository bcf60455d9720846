// Whether a manager's hashed index agrees with the containers it indexes.

#ifndef OSTRA_TESTS_SUPPORT_INDEX_AGREEMENT_H_
#define OSTRA_TESTS_SUPPORT_INDEX_AGREEMENT_H_

#include <gtest/gtest.h>

#include "lookup/path_index.h"
#include "state/feature_manager_impl.h"

namespace ostra_test {

// Success when every entry of the manager's state map is found through the
// index, as that very entry and with the property list the property map
// holds for its path, the index holds nothing else, and its filter lets
// every disabled entry through.
::testing::AssertionResult IndexAgreesWithMembers(const ostra::FeatureManagerImpl& manager);

}  // namespace ostra_test

#endif  // OSTRA_TESTS_SUPPORT_INDEX_AGREEMENT_H_
