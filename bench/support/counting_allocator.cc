/*
 * Replaces the program's global operator new and delete so that heap use can be measured from
 * inside the process. Every form of new goes through Allocate and every form of delete through
 * Release, on top of malloc and free. Two measures come out of this: process-wide live and peak
 * bytes, kept only while a HeapTracking exists, and a per-thread count of allocations that always
 * runs and that AllocationScope reads as a difference.
 */
#include "support/counting_allocator.h"

#include <malloc.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace ostra::bench {
namespace {

// Constant-initialized, so an operator new called by another file's static initializer already
// finds them valid.
std::atomic<bool> tracking{false};
std::atomic<std::int64_t> liveBytes{0};
std::atomic<std::int64_t> peakBytes{0};
// Per thread as well, so that a check on one thread is not disturbed by
// another thread of the test framework.
thread_local std::uint64_t threadAllocations = 0;

void RecordAllocation(void* block) {
  ++threadAllocations;
  if (!tracking.load(std::memory_order_relaxed)) return;
  // The usable size, which may exceed the request, is what Release can ask for again, so both
  // sides move the count by the same amount.
  const auto size = static_cast<std::int64_t>(malloc_usable_size(block));
  const std::int64_t live = liveBytes.fetch_add(size, std::memory_order_relaxed) + size;
  std::int64_t peak = peakBytes.load(std::memory_order_relaxed);
  // A failed exchange reloads peak, so the loop ends once this thread has stored its value or
  // another has stored one at least as high.
  while (live > peak && !peakBytes.compare_exchange_weak(peak, live, std::memory_order_relaxed)) {
  }
}

void* Allocate(std::size_t size, std::size_t alignment, bool nothrow) {
  // malloc(0) may return null, which would be taken for a failure below, while operator new must
  // return a real pointer.
  if (size == 0) size = 1;
  // aligned_alloc gets a multiple of the alignment: 100 bytes at alignment 64 become 163 / 64 * 64
  // = 128. Blocks from either call go back through free, so one Release serves both.
  void* block = alignment <= alignof(std::max_align_t)
                    ? std::malloc(size)
                    : std::aligned_alloc(alignment, (size + alignment - 1) / alignment * alignment);
  if (block == nullptr) {
    if (nothrow) return nullptr;
    throw std::bad_alloc();
  }
  RecordAllocation(block);
  return block;
}

void Release(void* block) {
  if (block == nullptr) return;
  // Blocks allocated before tracking began are subtracted too, so the live figure is a net change
  // and can fall below zero.
  if (tracking.load(std::memory_order_relaxed)) {
    liveBytes.fetch_sub(static_cast<std::int64_t>(malloc_usable_size(block)),
                        std::memory_order_relaxed);
  }
  std::free(block);
}

}  // namespace

// The counters are shared by the process and restart here, so only one HeapTracking may exist at a
// time.
HeapTracking::HeapTracking() {
  liveBytes.store(0);
  peakBytes.store(0);
  tracking.store(true);
}
HeapTracking::~HeapTracking() { tracking.store(false); }
std::int64_t HeapTracking::LiveBytes() const { return liveBytes.load(); }
std::int64_t HeapTracking::PeakBytes() const { return peakBytes.load(); }

// Must be read on the thread that constructed it. Scopes may nest, since none resets the counter.
AllocationScope::AllocationScope() : start_(threadAllocations) {}
std::uint64_t AllocationScope::Allocations() const { return threadAllocations - start_; }

}  // namespace ostra::bench

using ostra::bench::Allocate;
using ostra::bench::Release;
constexpr std::size_t kDefaultAlignment = alignof(std::max_align_t);

void* operator new(std::size_t size) { return Allocate(size, kDefaultAlignment, false); }
void* operator new[](std::size_t size) { return Allocate(size, kDefaultAlignment, false); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  return Allocate(size, kDefaultAlignment, true);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  return Allocate(size, kDefaultAlignment, true);
}
void* operator new(std::size_t size, std::align_val_t alignment) {
  return Allocate(size, static_cast<std::size_t>(alignment), false);
}
void* operator new[](std::size_t size, std::align_val_t alignment) {
  return Allocate(size, static_cast<std::size_t>(alignment), false);
}
void* operator new(std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
  return Allocate(size, static_cast<std::size_t>(alignment), true);
}
void* operator new[](std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
  return Allocate(size, static_cast<std::size_t>(alignment), true);
}

void operator delete(void* block) noexcept { Release(block); }
void operator delete[](void* block) noexcept { Release(block); }
void operator delete(void* block, std::size_t) noexcept { Release(block); }
void operator delete[](void* block, std::size_t) noexcept { Release(block); }
void operator delete(void* block, const std::nothrow_t&) noexcept { Release(block); }
void operator delete[](void* block, const std::nothrow_t&) noexcept { Release(block); }
void operator delete(void* block, std::align_val_t) noexcept { Release(block); }
void operator delete[](void* block, std::align_val_t) noexcept { Release(block); }
void operator delete(void* block, std::size_t, std::align_val_t) noexcept { Release(block); }
void operator delete[](void* block, std::size_t, std::align_val_t) noexcept { Release(block); }
