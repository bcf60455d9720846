// Checks the depth guard against the XML reader it protects.
//
// The reader (read_xml with flags 7) recurses once per element level. The
// guard (FindElementDeeperThan) scans the text before the reader sees it and
// must find an element deeper than a bound exactly when the reader would go
// deeper. For every input:
//   - when the reader accepts it, with D the element depth of its tree, the
//     guard finds an element deeper than D - 1 (for D > 0) and none deeper
//     than D, and at the library's bound of 256 it lets the input through
//     exactly when D <= 256;
//   - when the guard lets it through, the reader, whether it then accepts or
//     rejects the input, never has more than 256 element levels open. One
//     more parse_element frame may start and fail at once when a '<' is
//     followed by no name ("expected element name"); the guard does not count
//     that, since no element opens. The depth is observed directly, not
//     inferred (reader_probe.cc, recursion_counter.h), where the build can;
//   - the library's reader rejects exactly what the guard or read_xml
//     rejects.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>

#include <boost/property_tree/ptree.hpp>

#include "config/configuration_reader.h"
#include "config/depth_guard.h"
#include "reader_probe.h"

namespace {

[[noreturn]] void Fail(const char* what, long expected, long got) {
  std::fprintf(stderr, "depth guard fuzzer: %s (expected %ld, got %ld)\n", what, expected, got);
  std::abort();
}

bool LibraryAccepts(const std::string& text) {
  std::istringstream stream(text);
  boost::property_tree::ptree tree;
  try {
    ostra::ReadConfigurationTree(stream, tree);
  } catch (const boost::property_tree::xml_parser_error&) {
    return false;
  }
  return true;
}

bool GuardFindsDeeperThan(const std::string& text, int depth) {
  return ostra::FindElementDeeperThan(text.c_str(), depth) >= 0;
}

void CheckAcceptedInput(const std::string& text, const ostra_fuzz::ReaderRun& run) {
  const int depth = run.treeDepth;
  if (depth > 0 && !GuardFindsDeeperThan(text, depth - 1)) {
    Fail("the guard misses the deepest element", depth, -1);
  }
  if (GuardFindsDeeperThan(text, depth)) Fail("the guard finds an element too deep", depth, -1);
  if (GuardFindsDeeperThan(text, ostra::kMaxElementDepth) != (depth > ostra::kMaxElementDepth)) {
    Fail("the guard disagrees at the library's bound", depth, -1);
  }
  if (run.deepestRecursion >= 0 && run.deepestRecursion != depth) {
    Fail("the observed recursion differs from the tree's depth", depth, run.deepestRecursion);
  }
}

void CheckRecursionOfPassedInput(const ostra_fuzz::ReaderRun& run) {
  const int frames = run.deepestRecursion;
  if (frames < 0 || frames <= ostra::kMaxElementDepth) return;
  const bool nameless = frames == ostra::kMaxElementDepth + 1 && !run.accepted &&
                        run.error == "expected element name";
  if (!nameless) Fail("the reader recursed deeper than the guard allows", 256, frames);
}

// The probe must see the reader's frames where it claims to, or every check
// of the recursion would pass vacuously.
void CheckProbeOnce() {
  static const bool checked = [] {
    const ostra_fuzz::ReaderRun run = ostra_fuzz::RunReader("<a><b><c/></b></a>");
    if (run.deepestRecursion != -1 && run.deepestRecursion != 3) {
      Fail("the recursion probe does not see the reader", 3, run.deepestRecursion);
    }
    return true;
  }();
  (void)checked;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  CheckProbeOnce();
  const std::string text(reinterpret_cast<const char*>(data), size);
  const ostra_fuzz::ReaderRun run = ostra_fuzz::RunReader(text);
  if (run.accepted) CheckAcceptedInput(text, run);
  const bool guardPasses = !GuardFindsDeeperThan(text, ostra::kMaxElementDepth);
  if (guardPasses) CheckRecursionOfPassedInput(run);
  if (LibraryAccepts(text) != (guardPasses && run.accepted)) {
    Fail("the library's reader disagrees with guard and read_xml", guardPasses && run.accepted,
         !(guardPasses && run.accepted));
  }
  return 0;
}
