// Runs the XML reader (read_xml, flags 7) on a text and reports what it did,
// including how deep it recursed, for the depth guard fuzzer.

#ifndef OSTRA_FUZZ_READER_PROBE_H_
#define OSTRA_FUZZ_READER_PROBE_H_

#include <string>

#include <boost/property_tree/ptree.hpp>

namespace ostra_fuzz {

struct ReaderRun {
  bool accepted = false;
  // The element depth of the tree the reader produced; 0 when rejected.
  int treeDepth = 0;
  // The most parse_element frames of the reader that were active at once,
  // whether the parse succeeded or failed; -1 where this build cannot
  // observe it (see recursion_counter.h).
  int deepestRecursion = -1;
  // The reader's message when it rejected the text.
  std::string error;
  // The tree it produced; empty when rejected.
  boost::property_tree::ptree tree;
};

ReaderRun RunReader(const std::string& text);

}  // namespace ostra_fuzz

#endif  // OSTRA_FUZZ_READER_PROBE_H_
