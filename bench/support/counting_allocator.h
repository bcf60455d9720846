// A replacement of the global allocation functions that counts every heap
// allocation and tracks the bytes in use. A program that includes
// counting_allocator.cc among its sources gets it for all of its code,
// the library's included.

#ifndef OSTRA_BENCH_SUPPORT_COUNTING_ALLOCATOR_H_
#define OSTRA_BENCH_SUPPORT_COUNTING_ALLOCATOR_H_

#include <cstddef>
#include <cstdint>

namespace ostra::bench {

// Byte counting costs a few atomic operations per allocation, which would
// slow down the timing of code that allocates a lot; it therefore runs only
// while a HeapTracking object lives.
class HeapTracking {
 public:
  HeapTracking();
  ~HeapTracking();
  HeapTracking(const HeapTracking&) = delete;
  HeapTracking& operator=(const HeapTracking&) = delete;

  // Bytes allocated minus bytes freed since tracking began, as the
  // allocator sized the blocks.
  std::int64_t LiveBytes() const;
  // The highest LiveBytes so far.
  std::int64_t PeakBytes() const;
};

// The allocations made on this thread while the object lived; always
// counted.
class AllocationScope {
 public:
  AllocationScope();
  std::uint64_t Allocations() const;

 private:
  std::uint64_t start_;
};

}  // namespace ostra::bench

#endif  // OSTRA_BENCH_SUPPORT_COUNTING_ALLOCATOR_H_
