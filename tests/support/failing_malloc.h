// A replacement of the C library's malloc that can make one chosen call
// fail, so that tests reach the allocations made inside the C runtime
// (fopen's, say), which a replaced operator new never sees. glibc lets a
// program replace malloc; a program that links the ostra_failing_malloc
// object library gets it for all of its code, shared libraries included.
// Linux only.

#ifndef OSTRA_TESTS_SUPPORT_FAILING_MALLOC_H_
#define OSTRA_TESTS_SUPPORT_FAILING_MALLOC_H_

#include <cstddef>

namespace ostra_test {

// Makes the `k`-th malloc from now (1 = the next one) on this thread
// return null with errno ENOMEM; later ones succeed again. Calls on other
// threads are never failed.
class MallocFailure {
 public:
  explicit MallocFailure(std::size_t k);
  ~MallocFailure();
  MallocFailure(const MallocFailure&) = delete;
  MallocFailure& operator=(const MallocFailure&) = delete;

  // Whether the chosen call was reached and failed.
  static bool Fired();
};

}  // namespace ostra_test

#endif  // OSTRA_TESTS_SUPPORT_FAILING_MALLOC_H_
