// Not compiled with -finstrument-functions itself: the hooks must not call
// themselves.

#include "recursion_counter.h"

#if defined(OSTRA_OBSERVE_READER_RECURSION)

namespace ostra_fuzz {
namespace {

const void* counted = nullptr;
int active = 0;
int deepest = 0;

}  // namespace

void StartCountingRecursion(const void* function) {
  counted = function;
  active = 0;
  deepest = 0;
}

int DeepestRecursion() { return deepest; }

}  // namespace ostra_fuzz

extern "C" {

void __cyg_profile_func_enter(void* function, void* /*callSite*/) {
  if (function != ostra_fuzz::counted) return;
  if (++ostra_fuzz::active > ostra_fuzz::deepest) ostra_fuzz::deepest = ostra_fuzz::active;
}

// clang calls this only on a normal return, not while an exception unwinds
// the frame; the deepest count is taken on the way down, so that does not
// matter, and every run starts a new count.
void __cyg_profile_func_exit(void* function, void* /*callSite*/) {
  if (function == ostra_fuzz::counted) --ostra_fuzz::active;
}

}  // extern "C"

#else  // the recursion cannot be observed in this build

namespace ostra_fuzz {

void StartCountingRecursion(const void* /*function*/) {}
int DeepestRecursion() { return -1; }

}  // namespace ostra_fuzz

#endif
