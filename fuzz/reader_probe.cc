// Compiled with -finstrument-functions where the build observes recursion:
// the reader's template code is instantiated here, so every function of it
// reports its entry and exit to recursion_counter.cc.
//
// The counted function is the reader's element parser for the flags that
// read_xml uses with flags 7 (no comment nodes; whitespace trimmed and
// normalised). It is a private member, and an explicit instantiation is the
// one place where C++ lets a program name a private member: the
// instantiation below stores its address at start-up.

#include "reader_probe.h"

#include <algorithm>
#include <cstring>
#include <sstream>
#include <utility>
#include <vector>

#include <boost/property_tree/ptree.hpp>
#include <boost/property_tree/xml_parser.hpp>

#include "config/configuration_reader.h"
#include "recursion_counter.h"

namespace ostra_fuzz {
namespace {

using boost::property_tree::ptree;
namespace rapidxml = boost::property_tree::detail::rapidxml;

using Document = rapidxml::xml_document<char>;
using ElementParser = rapidxml::xml_node<char>* (Document::*)(char*&);
constexpr int kParseFlags = rapidxml::parse_normalize_whitespace | rapidxml::parse_trim_whitespace;

ElementParser elementParser = nullptr;

template <ElementParser Parser>
struct ElementParserAddress {
  static inline const bool stored = (elementParser = Parser, true);
};
template struct ElementParserAddress<&Document::parse_element<kParseFlags>>;

// The code address inside the member function pointer: for a non-virtual
// member, the first word of the Itanium C++ ABI representation, which GCC
// and clang use on Linux.
const void* ElementParserCode() {
  const void* code = nullptr;
  static_assert(sizeof(ElementParser) >= sizeof(code), "unexpected member pointer layout");
  std::memcpy(&code, &elementParser, sizeof code);
  return code;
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

}  // namespace

ReaderRun RunReader(const std::string& text) {
  ReaderRun run;
  std::istringstream stream(text);
  StartCountingRecursion(ElementParserCode());
  try {
    boost::property_tree::read_xml(stream, run.tree, ostra::kReaderFlags);
    run.accepted = true;
  } catch (const boost::property_tree::xml_parser_error& error) {
    run.error = error.message();
  }
  run.deepestRecursion = DeepestRecursion();
  if (run.accepted) run.treeDepth = ElementDepth(run.tree);
  return run;
}

}  // namespace ostra_fuzz
