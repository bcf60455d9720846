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

  // The offset of the '<' of the first element deeper than the bound, or -1
  // when the scan met none.
  long tooDeepOffset() const { return tooDeepOffset_; }

 private:
  int maxDepth_;
  long tooDeepOffset_ = -1;
};

// Scans the NUL-terminated document `text` the way the XML reader does and
// returns the offset of the '<' of the first element that stands deeper
// than `maxDepth`, or -1 when there is none. Scanning stops (returning -1)
// where the reader would reject the document on structural grounds or at a
// numeric reference that ';' does not close, since the reader then never
// descends further. Runs in linear time and constant space.
//
//   FindElementDeeperThan("<a><b/></a>", 1)   -> 3   (the '<' of b)
//   FindElementDeeperThan("<a><b/></a>", 2)   -> -1
//   FindElementDeeperThan("<a><!--<b>--></a>", 1) -> -1 (comments hold no elements)
long FindElementDeeperThan(const char* text, int maxDepth);

}  // namespace ostra

#endif  // OSTRA_SRC_CONFIG_DEPTH_GUARD_H_
