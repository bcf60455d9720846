#include "counting_allocator.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace ostra_test {
namespace {

// Each block carries its size in front, so delete can count the bytes back
// without asking the C library.
constexpr std::size_t kHeader = alignof(std::max_align_t);

std::atomic<std::size_t> liveAllocations{0};
std::atomic<std::size_t> liveBytes{0};

// Set by AllocationFailure; the counters below are touched only while it is.
bool armed = false;
bool fired = false;
std::size_t failAt = 0;
std::size_t attempts = 0;

bool ShouldFail() {
  if (!armed) return false;
  ++attempts;
  if (attempts != failAt) return false;
  fired = true;
  return true;
}

void* Allocate(std::size_t size) {
  if (ShouldFail()) return nullptr;
  void* block = std::malloc(size + kHeader);
  if (block == nullptr) return nullptr;
  *static_cast<std::size_t*>(block) = size;
  liveAllocations.fetch_add(1, std::memory_order_relaxed);
  liveBytes.fetch_add(size, std::memory_order_relaxed);
  return static_cast<char*>(block) + kHeader;
}

void Release(void* pointer) noexcept {
  if (pointer == nullptr) return;
  void* block = static_cast<char*>(pointer) - kHeader;
  liveAllocations.fetch_sub(1, std::memory_order_relaxed);
  liveBytes.fetch_sub(*static_cast<std::size_t*>(block), std::memory_order_relaxed);
  std::free(block);
}

void* AllocateOrThrow(std::size_t size) {
  void* pointer = Allocate(size);
  if (pointer == nullptr) throw std::bad_alloc();
  return pointer;
}

}  // namespace

HeapUsage CurrentHeapUsage() {
  HeapUsage usage;
  usage.allocations = liveAllocations.load();
  usage.bytes = liveBytes.load();
  return usage;
}

AllocationFailure::AllocationFailure(std::size_t k) {
  failAt = k;
  attempts = 0;
  fired = false;
  armed = true;
}

AllocationFailure::~AllocationFailure() { armed = false; }

bool AllocationFailure::Fired() { return fired; }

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
