/*
 * Ends the scan, by returning false, at the first element beyond the bound.
 */
#include "config/depth_guard.h"

namespace ostra {

bool DepthGuard::OnElementStart(std::size_t offset, std::size_t, int depth) {
  if (depth <= maxDepth_) return true;
  tooDeepOffset_ = offset;
  return false;
}

}  // namespace ostra
