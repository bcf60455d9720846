/*
 * Replaces the global, non-aligned operator new and delete so that tests can count heap use and
 * make a chosen allocation fail. Each such new goes through Allocate, which may fail on purpose
 * and otherwise puts a header before the block; each delete goes through Release, which reads that
 * header back. HeapTracking reports live and peak bytes across all threads, counted while a
 * tracker is active, whereas AllocationScope counts the calling thread's allocations with or
 * without one. Both report differences from a start value, as the counters are globals.
 */
#include "support/counting_allocator.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace ostra_test {
namespace {

// Each block carries a header in front of what the caller sees: its size,
// so that delete can count the bytes back without asking the C library
// (which works the same on every platform), and whether it was counted.
struct BlockHeader {
  std::size_t size;
  // Fixed when the block is made, so a block from before tracking is not subtracted when freed
  // during it, and a counted one still is after tracking ends.
  bool counted;
};
// One full alignment unit, commonly 16 bytes, keeps the caller's pointer as aligned as malloc's.
constexpr std::size_t kHeaderSize = alignof(std::max_align_t);
static_assert(sizeof(BlockHeader) <= kHeaderSize, "the header must fit before the block");

std::atomic<int> activeTrackers{0};
std::atomic<std::size_t> liveAllocations{0};
std::atomic<std::size_t> liveBytes{0};
std::atomic<std::size_t> peakBytes{0};
thread_local std::uint64_t threadAllocations = 0;

// Set by AllocationFailure; the counters below are touched only while it is.
bool armed = false;
bool fired = false;
std::size_t failAt = 0;
std::size_t attempts = 0;

bool ShouldFail() {
  if (!armed) return false;
  ++attempts;
  // `attempts` is raised first, so counting starts at 1: with failAt 3, calls 1 and 2 pass, 3
  // fails and 4 passes again.
  if (attempts != failAt) return false;
  fired = true;
  return true;
}

void RaisePeak(std::size_t live) {
  std::size_t peak = peakBytes.load(std::memory_order_relaxed);
  // A failed exchange reloads `peak`, so the loop ends once this value is stored or another thread
  // has stored one at least as high.
  while (live > peak && !peakBytes.compare_exchange_weak(peak, live, std::memory_order_relaxed)) {
  }
}

void* Allocate(std::size_t size) noexcept {
  if (ShouldFail()) return nullptr;
  void* block = std::malloc(size + kHeaderSize);
  if (block == nullptr) return nullptr;
  ++threadAllocations;
  auto* header = static_cast<BlockHeader*>(block);
  header->size = size;
  header->counted = activeTrackers.load(std::memory_order_relaxed) > 0;
  if (header->counted) {
    liveAllocations.fetch_add(1, std::memory_order_relaxed);
    // fetch_add gives the value before the addition: with 100 bytes live, a block of 40 raises the
    // peak to 140.
    RaisePeak(liveBytes.fetch_add(size, std::memory_order_relaxed) + size);
  }
  return static_cast<char*>(block) + kHeaderSize;
}

void Release(void* pointer) noexcept {
  if (pointer == nullptr) return;
  // malloc's own pointer lies kHeaderSize before the caller's, and free accepts no other.
  void* block = static_cast<char*>(pointer) - kHeaderSize;
  const auto* header = static_cast<const BlockHeader*>(block);
  if (header->counted) {
    liveAllocations.fetch_sub(1, std::memory_order_relaxed);
    liveBytes.fetch_sub(header->size, std::memory_order_relaxed);
  }
  std::free(block);
}

void* AllocateOrThrow(std::size_t size) {
  void* pointer = Allocate(size);
  if (pointer == nullptr) throw std::bad_alloc();
  return pointer;
}

}  // namespace

HeapTracking::HeapTracking() : startBytes_(liveBytes.load()) {
  peakBytes.store(startBytes_);
  activeTrackers.fetch_add(1);
}

HeapTracking::~HeapTracking() { activeTrackers.fetch_sub(1); }

std::int64_t HeapTracking::LiveBytes() const {
  // Signed, because freeing blocks counted under an earlier tracker can take the total below the
  // start: 500 then 300 gives -200.
  return static_cast<std::int64_t>(liveBytes.load()) - static_cast<std::int64_t>(startBytes_);
}

std::int64_t HeapTracking::PeakBytes() const {
  return static_cast<std::int64_t>(peakBytes.load()) - static_cast<std::int64_t>(startBytes_);
}

HeapUsage CurrentHeapUsage() {
  HeapUsage usage;
  usage.allocations = liveAllocations.load();
  usage.bytes = liveBytes.load();
  return usage;
}

AllocationScope::AllocationScope() : start_(threadAllocations) {}

std::uint64_t AllocationScope::Allocations() const { return threadAllocations - start_; }

AllocationFailure::AllocationFailure(std::size_t k) {
  failAt = k;
  attempts = 0;
  fired = false;
  armed = true;
}

AllocationFailure::~AllocationFailure() { armed = false; }

bool AllocationFailure::Fired() { return fired; }

// Like `fired`, the count outlasts the object until the next one is armed.
std::size_t AllocationFailure::AllocationsSinceArmed() { return attempts; }

}  // namespace ostra_test

// The replaceable global allocation functions. The aligned forms are left to
// the standard library: nothing in the library allocates over-aligned types.
void* operator new(std::size_t size) { return ostra_test::AllocateOrThrow(size); }
void* operator new[](std::size_t size) { return ostra_test::AllocateOrThrow(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  return ostra_test::Allocate(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  return ostra_test::Allocate(size);
}
void operator delete(void* pointer) noexcept { ostra_test::Release(pointer); }
void operator delete[](void* pointer) noexcept { ostra_test::Release(pointer); }
void operator delete(void* pointer, std::size_t) noexcept { ostra_test::Release(pointer); }
void operator delete[](void* pointer, std::size_t) noexcept { ostra_test::Release(pointer); }
void operator delete(void* pointer, const std::nothrow_t&) noexcept {
  ostra_test::Release(pointer);
}
void operator delete[](void* pointer, const std::nothrow_t&) noexcept {
  ostra_test::Release(pointer);
}
