// The depth guard's scan on its own, for the tests and the fuzz target that
// hold it to the reader. The library runs the same guard inside its strict
// reading, which hears the scan with other listeners too.

#ifndef OSTRA_TESTS_SUPPORT_DEPTH_SCAN_H_
#define OSTRA_TESTS_SUPPORT_DEPTH_SCAN_H_

#include <cstddef>

#include "config/depth_guard.h"
#include "config/document_scanner.h"

namespace ostra_test {

// Scans the NUL-terminated document `text` the way the XML reader does and
// returns the offset of the '<' of the first element that stands deeper
// than `maxDepth`, or ostra::kNoOffset when there is none. Scanning stops
// (returning kNoOffset) where the reader would reject the document on
// structural grounds or at a numeric reference that ';' does not close,
// since the reader then never descends further. Runs in linear time and
// constant space.
//
//   FindElementDeeperThan("<a><b/></a>", 1)   -> 3   (the '<' of b)
//   FindElementDeeperThan("<a><b/></a>", 2)   -> ostra::kNoOffset
//   FindElementDeeperThan("<a><!--<b>--></a>", 1) -> ostra::kNoOffset (comments hold no elements)
inline std::size_t FindElementDeeperThan(const char* text, int maxDepth) {
  ostra::DepthGuard guard(maxDepth);
  ostra::ScanDocument(text, guard);
  return guard.tooDeepOffset();
}

}  // namespace ostra_test

#endif  // OSTRA_TESTS_SUPPORT_DEPTH_SCAN_H_
