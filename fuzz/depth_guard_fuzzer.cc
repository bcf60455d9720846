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
//   - the library's reader agrees with guard and read_xml. For a text
//     without "&#" it rejects exactly what either of them rejects and
//     otherwise yields read_xml's very tree. Numeric references are where
//     it may differ: it rejects references to NUL and above U+10FFFF that
//     read_xml lets through or wraps around, and keeps as written what
//     read_xml would decode though it is no reference; so with "&#" it
//     still rejects whatever the guard rejects, and whenever both accept,
//     the two trees have the same elements and attributes in the same
//     places;
//   - whatever the library's reader accepts, no name or value in its tree
//     holds a NUL byte.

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
#include "support/depth_scan.h"

namespace {

[[noreturn]] void Fail(const char* what, long expected, long got) {
  std::fprintf(stderr, "depth guard fuzzer: %s (expected %ld, got %ld)\n", what, expected, got);
  std::abort();
}

// The library's reader on `text`: whether it accepts it, and its tree.
bool LibraryReads(const std::string& text, boost::property_tree::ptree& tree) {
  std::istringstream stream(text);
  try {
    ostra::ReadConfigurationTree(stream, tree);
  } catch (const boost::property_tree::xml_parser_error&) {
    return false;
  }
  return true;
}

// The same keys in the same order at every level; data may differ.
bool SameShape(const boost::property_tree::ptree& a, const boost::property_tree::ptree& b) {
  if (a.size() != b.size()) return false;
  for (auto x = a.begin(), y = b.begin(); x != a.end(); ++x, ++y) {
    if (x->first != y->first || !SameShape(x->second, y->second)) return false;
  }
  return true;
}

bool HoldsNul(const boost::property_tree::ptree& tree) {
  for (const auto& child : tree) {
    if (child.first.find('\0') != std::string::npos) return true;
    if (child.second.data().find('\0') != std::string::npos) return true;
    if (HoldsNul(child.second)) return true;
  }
  return false;
}

void CheckLibraryReader(const std::string& text, bool guardPasses,
                        const ostra_fuzz::ReaderRun& run) {
  boost::property_tree::ptree tree;
  const bool accepts = LibraryReads(text, tree);
  if (accepts && HoldsNul(tree)) Fail("a NUL byte reached the library's tree", 0, 1);
  if (text.find("&#") == std::string::npos) {
    // UTF-16 is refused before the reader sees it: big-endian text would
    // read as an empty document.
    const bool expected = guardPasses && run.accepted && !ostra::LooksUtf16(text);
    if (accepts != expected) {
      Fail("the library's reader disagrees with guard and read_xml", expected, accepts);
    }
    if (accepts && tree != run.tree) Fail("the library's tree differs from read_xml's", 0, 1);
    return;
  }
  if (accepts && !guardPasses) Fail("the library's reader passes what the guard rejects", 0, 1);
  if (accepts && run.accepted && !SameShape(tree, run.tree)) {
    Fail("references changed the shape of the library's tree", 0, 1);
  }
}

bool GuardFindsDeeperThan(const std::string& text, int depth) {
  return ostra_test::FindElementDeeperThan(text.c_str(), depth) != ostra::kNoOffset;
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
  CheckLibraryReader(text, guardPasses, run);
  return 0;
}
