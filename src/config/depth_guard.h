// A bound on element nesting, checked before the XML reader sees a
// document. The reader recurses once per element level, so a deeply nested
// document would otherwise overflow the host's stack.

#ifndef OSTRA_SRC_CONFIG_DEPTH_GUARD_H_
#define OSTRA_SRC_CONFIG_DEPTH_GUARD_H_

#include <cstddef>

namespace ostra {

// Deepest element nesting a configuration may have; the root element is at
// depth 1.
constexpr int kMaxElementDepth = 256;

// Scans the NUL-terminated document `text` the way the XML reader does and
// returns the offset of the '<' of the first element that stands deeper
// than `maxDepth`, or -1 when there is none. Scanning stops (returning -1)
// where the reader would reject the document on structural grounds, since
// the reader then never descends further; content errors the reader finds
// inside attribute values and text (bad references) are not looked for.
// Runs in linear time and constant space.
//
//   FindElementDeeperThan("<a><b/></a>", 1)   -> 3   (the '<' of b)
//   FindElementDeeperThan("<a><b/></a>", 2)   -> -1
//   FindElementDeeperThan("<a><!--<b>--></a>", 1) -> -1 (comments hold no elements)
long FindElementDeeperThan(const char* text, int maxDepth);

}  // namespace ostra

#endif  // OSTRA_SRC_CONFIG_DEPTH_GUARD_H_
