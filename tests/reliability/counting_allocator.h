// A global operator new/delete that counts live allocations and bytes and can
// make one chosen allocation fail. Linked only into the allocation test
// program, which replaces the global allocator for the whole process.

#ifndef OSTRA_TESTS_RELIABILITY_COUNTING_ALLOCATOR_H_
#define OSTRA_TESTS_RELIABILITY_COUNTING_ALLOCATOR_H_

#include <cstddef>
#include <ostream>

namespace ostra_test {

// What is allocated right now through the global operator new.
struct HeapUsage {
  std::size_t allocations = 0;
  std::size_t bytes = 0;

  friend bool operator==(const HeapUsage& a, const HeapUsage& b) {
    return a.allocations == b.allocations && a.bytes == b.bytes;
  }
  friend std::ostream& operator<<(std::ostream& out, const HeapUsage& usage) {
    return out << usage.allocations << " allocations, " << usage.bytes << " bytes";
  }
};

HeapUsage CurrentHeapUsage();

// Makes the `k`-th allocation from now (1 = the next one) throw
// std::bad_alloc; later ones succeed again. While it is in force every
// allocation is counted, so AllocationsSinceArmed() says how far a call got.
// Single-threaded use only.
class AllocationFailure {
 public:
  explicit AllocationFailure(std::size_t k);
  ~AllocationFailure();
  AllocationFailure(const AllocationFailure&) = delete;
  AllocationFailure& operator=(const AllocationFailure&) = delete;

  // Whether the chosen allocation was reached and failed.
  static bool Fired();
  // Allocations attempted since construction, the failed one included.
  static std::size_t AllocationsSinceArmed();
};

}  // namespace ostra_test

#endif  // OSTRA_TESTS_RELIABILITY_COUNTING_ALLOCATOR_H_
