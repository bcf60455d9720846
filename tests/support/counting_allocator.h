// A replacement of the global operator new and delete that counts heap
// allocations and can make one chosen allocation fail. A program that links
// the ostra_counting_allocator object library gets it for all of its code,
// the library's included, so only programs of their own link it.

#ifndef OSTRA_TESTS_SUPPORT_COUNTING_ALLOCATOR_H_
#define OSTRA_TESTS_SUPPORT_COUNTING_ALLOCATOR_H_

#include <cstddef>
#include <cstdint>
#include <ostream>

namespace ostra_test {

// Blocks and bytes (as requested from operator new) that are allocated and
// not yet freed.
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

// Counting live blocks costs atomic operations on every allocation, which
// would slow down the timing of code that allocates a lot; blocks are
// therefore counted only while some HeapTracking object lives. A block
// allocated while none lived is not counted when it is freed either.
//
//   const HeapTracking heap;
//   auto* p = new int;     // heap.LiveBytes() == 4
//   delete p;              // heap.LiveBytes() == 0, heap.PeakBytes() == 4
class HeapTracking {
 public:
  // Starts counting, and starts a new peak at what is live now.
  HeapTracking();
  ~HeapTracking();
  HeapTracking(const HeapTracking&) = delete;
  HeapTracking& operator=(const HeapTracking&) = delete;

  // Bytes of counted blocks allocated minus those freed since construction.
  std::int64_t LiveBytes() const;
  // The highest LiveBytes so far. Trackers share one peak: the newest one
  // restarts it.
  std::int64_t PeakBytes() const;

 private:
  std::size_t startBytes_;
};

// The counted blocks that are live now (see HeapTracking).
HeapUsage CurrentHeapUsage();

// The allocations made on this thread while the object lived; always
// counted, whether or not a HeapTracking lives, and cheap enough to leave on
// in a timing loop.
class AllocationScope {
 public:
  AllocationScope();
  std::uint64_t Allocations() const;

 private:
  std::uint64_t start_;
};

// Makes the `k`-th allocation from now (1 = the next one) throw
// std::bad_alloc, or return null from the nothrow forms; later ones succeed
// again. While it is in force every allocation is counted, so
// AllocationsSinceArmed() says how far a call got. Single-threaded use only.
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

#endif  // OSTRA_TESTS_SUPPORT_COUNTING_ALLOCATOR_H_
