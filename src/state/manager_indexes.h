// The hashed indexes of one manager, held through one pointer so that the
// manager's header names them without compiling their hash tables into
// every file that includes it. lookup/path_index.h defines them.

#ifndef OSTRA_SRC_STATE_MANAGER_INDEXES_H_
#define OSTRA_SRC_STATE_MANAGER_INDEXES_H_

#include <memory>

namespace ostra {

struct ManagerIndexes;

// Owns one ManagerIndexes, made empty when the holder is made and never
// null afterwards. Construction throws std::bad_alloc; the rest never
// throws. Not copyable: the indexes point into the one manager's
// containers.
class ManagerIndexesHolder {
 public:
  ManagerIndexesHolder();
  ~ManagerIndexesHolder();
  ManagerIndexesHolder(const ManagerIndexesHolder&) = delete;
  ManagerIndexesHolder& operator=(const ManagerIndexesHolder&) = delete;

  ManagerIndexes& operator*() const { return *indexes_; }
  ManagerIndexes* operator->() const { return indexes_.get(); }

 private:
  std::unique_ptr<ManagerIndexes> indexes_;
};

}  // namespace ostra

#endif  // OSTRA_SRC_STATE_MANAGER_INDEXES_H_
