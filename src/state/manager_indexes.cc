/*
 * Makes and destroys the indexes where ManagerIndexes is complete, as unique_ptr's deleter
 * requires.
 */
#include "state/manager_indexes.h"

#include "lookup/path_index.h"

namespace ostra {

ManagerIndexesHolder::ManagerIndexesHolder() : indexes_(std::make_unique<ManagerIndexes>()) {}

ManagerIndexesHolder::~ManagerIndexesHolder() = default;

}  // namespace ostra
