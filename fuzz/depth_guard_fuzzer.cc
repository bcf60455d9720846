// Checks the depth guard against the XML reader it protects.
//
// The reader (read_xml with flags 7) recurses once per element level. The
// guard (FindElementDeeperThan) scans the text before the reader sees it and
// must find an element deeper than a bound exactly when the reader would
// build one. For every document the reader accepts, with D the element depth
// of the tree it produced (which is the reader's recursion depth):
//   - the guard finds an element deeper than D - 1 (when D > 0),
//   - it finds none deeper than D,
//   - at the library's bound of 256 it agrees with D: it lets the document
//     through exactly when D <= 256.
// Rejected documents need no check of their own: if the reader descended
// past 256 levels in a document the guard lets through and then failed, the
// text up to that element, completed by "<a/>" and one end tag per open
// element, is a document the reader accepts with depth 257 that the guard
// lets through, which the last check catches. docs/reliability.md gives the
// argument in full.
//
// It also checks that the library's reader rejects exactly what either the
// guard or read_xml rejects.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <boost/property_tree/ptree.hpp>
#include <boost/property_tree/xml_parser.hpp>

#include "config/configuration_reader.h"
#include "config/depth_guard.h"

namespace {

using boost::property_tree::ptree;

[[noreturn]] void Fail(const char* what, long expected, long got) {
  std::fprintf(stderr, "depth guard fuzzer: %s (expected %ld, got %ld)\n", what, expected, got);
  std::abort();
}

// Element children only, not the reader's own children for attributes, text
// and comments. Those keys end in '>', which no element name can hold (an
// element name may well start with '<': "<<a>" opens an element "<a").
bool IsElement(const ptree::value_type& child) {
  const std::string& key = child.first;
  return key != "<xmlattr>" && key != "<xmltext>" && key != "<xmlcomment>";
}

// The deepest element nesting of `tree`; the root element is at depth 1.
// Iterative, so a deep tree cannot overflow this check's own stack.
int ElementDepth(const ptree& tree) {
  int deepest = 0;
  std::vector<std::pair<const ptree*, int>> pending{{&tree, 0}};
  while (!pending.empty()) {
    const auto [node, depth] = pending.back();
    pending.pop_back();
    deepest = std::max(deepest, depth);
    for (const ptree::value_type& child : *node) {
      if (IsElement(child)) pending.emplace_back(&child.second, depth + 1);
    }
  }
  return deepest;
}

// read_xml's verdict: the element depth of the tree, or -1 when rejected.
int ReaderDepth(const std::string& text) {
  std::istringstream stream(text);
  ptree tree;
  try {
    boost::property_tree::read_xml(stream, tree, ostra::kReaderFlags);
  } catch (const boost::property_tree::xml_parser_error&) {
    return -1;
  }
  return ElementDepth(tree);
}

bool LibraryAccepts(const std::string& text) {
  std::istringstream stream(text);
  ptree tree;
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

void CheckAcceptedDocument(const std::string& text, int depth) {
  if (depth > 0 && !GuardFindsDeeperThan(text, depth - 1)) {
    Fail("the guard misses the deepest element", depth - 1, -1);
  }
  if (GuardFindsDeeperThan(text, depth)) Fail("the guard finds an element too deep", depth, -1);
  const bool tooDeep = depth > ostra::kMaxElementDepth;
  if (GuardFindsDeeperThan(text, ostra::kMaxElementDepth) != tooDeep) {
    Fail("the guard disagrees at the library's bound", depth, -1);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const int depth = ReaderDepth(text);
  if (depth >= 0) CheckAcceptedDocument(text, depth);
  const bool expected =
      depth >= 0 && depth <= ostra::kMaxElementDepth;  // the guard then lets it through
  if (LibraryAccepts(text) != expected) {
    Fail("the library's reader disagrees with guard and read_xml", expected, !expected);
  }
  return 0;
}
