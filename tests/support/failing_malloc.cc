#include "support/failing_malloc.h"

#include <cerrno>
#include <cstddef>

extern "C" void* __libc_malloc(std::size_t size);

namespace {

// This thread's countdown to the failing call (0: none armed), and whether
// it fired. Plain thread-locals of static storage, so reading them
// allocates nothing.
thread_local std::size_t countdown = 0;
thread_local bool fired = false;

}  // namespace

extern "C" void* malloc(std::size_t size) {
  if (countdown != 0 && --countdown == 0) {
    fired = true;
    errno = ENOMEM;
    return nullptr;
  }
  return __libc_malloc(size);
}

namespace ostra_test {

MallocFailure::MallocFailure(std::size_t k) {
  fired = false;
  countdown = k;
}

MallocFailure::~MallocFailure() { countdown = 0; }

bool MallocFailure::Fired() { return fired; }

}  // namespace ostra_test
