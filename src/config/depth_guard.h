// A bound on element nesting, checked before the XML reader sees a
// document. The reader recurses once per element level, so a deeply nested
// document would otherwise overflow the host's stack.

#ifndef OSTRA_SRC_CONFIG_DEPTH_GUARD_H_
#define OSTRA_SRC_CONFIG_DEPTH_GUARD_H_

#include <cstddef>

#include "config/document_scanner.h"

namespace ostra {

// Deepest element nesting a configuration may have; the root element is at
// depth 1.
constexpr int kMaxElementDepth = 256;

// The offset that no element has: the guard's "none was too deep". Offsets
// are size_t throughout, since a document may be larger than a long holds
// (32 bits on 64-bit Windows).
constexpr std::size_t kNoOffset = static_cast<std::size_t>(-1);

// Hears the element starts of a scan (ScanDocument) and stops it at the
// first element that stands deeper than `maxDepth`. End tags and numeric
// references are none of its business; a scan that must also check them gives both
// listeners the same events.
class DepthGuard final : public DocumentScanListener {
 public:
  explicit DepthGuard(int maxDepth) : maxDepth_(maxDepth) {}

  bool OnElementStart(std::size_t offset, std::size_t nameLength, int depth) override;
  bool OnElementEnd(std::size_t, std::size_t, int) override { return true; }
  bool OnNumericReference(const NumericReference&) override { return true; }

  // The offset of the '<' of the first element deeper than the bound, or
  // kNoOffset when the scan met none.
  std::size_t tooDeepOffset() const { return tooDeepOffset_; }

 private:
  int maxDepth_;
  std::size_t tooDeepOffset_ = kNoOffset;
};

}  // namespace ostra

#endif  // OSTRA_SRC_CONFIG_DEPTH_GUARD_H_
