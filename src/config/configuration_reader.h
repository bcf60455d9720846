// Reading a configuration document into a configuration tree.

#ifndef OSTRA_SRC_CONFIG_CONFIGURATION_READER_H_
#define OSTRA_SRC_CONFIG_CONFIGURATION_READER_H_

#include <istream>
#include <string>

#include <boost/property_tree/ptree.hpp>
#include <boost/property_tree/xml_parser.hpp>

namespace ostra {

// The reader's flags: no_concat_text | no_comments | trim_whitespace.
constexpr int kReaderFlags = boost::property_tree::xml_parser::no_concat_text |
                             boost::property_tree::xml_parser::no_comments |
                             boost::property_tree::xml_parser::trim_whitespace;
static_assert(kReaderFlags == 7, "the configuration is always read with flags 7");

// The error for a stream that is already in a failed state when it is
// handed over.
boost::property_tree::xml_parser_error ConfigurationStreamFailed();

// The error for a document whose reading fails: "cannot read file" naming
// `fileName`, or "cannot read stream" when `fileName` is empty.
boost::property_tree::xml_parser_error ConfigurationUnreadable(const std::string& fileName);

// Reads `config` from its current position to its end (clearing its skipws
// flag, as the XML reader does) and parses it into `tree`. Throws
// xml_parser_error for a document the reader rejects, that is UTF-16
// (LooksUtf16 below), that nests elements deeper than kMaxElementDepth, or
// that holds a numeric character reference to NUL or above U+10FFFF; throws
// ConfigurationUnreadable() when the stream's buffer fails with a standard exception other than
// std::bad_alloc, which passes unchanged. `tree` is unchanged on failure.
// Text that the reader would decode although it is no numeric reference
// ("&#;", "&#x;", "&#1a;") arrives as written.
void ReadConfigurationTree(std::istream& config, boost::property_tree::ptree& tree);

// Whether `text` is UTF-16, which the reader cannot read: a byte-order mark,
// or a first character '<' followed by an ASCII one, each with the NUL byte
// that UTF-16 gives it. Read as UTF-8, little-endian text stops at once with
// "expected <", and big-endian text reads as an empty document (the reader
// takes the leading NUL for the end), so a host would load nothing and be
// told it succeeded; ReadConfigurationTree rejects both, saying what the
// text is. A lone NUL byte first is no UTF-16.
//   LooksUtf16(std::string("<\0F\0/\0>\0", 8))  -> true
//   LooksUtf16(std::string("\0<\0F\0/\0>", 8))  -> true
//   LooksUtf16("<Features/>")                     -> false
bool LooksUtf16(const std::string& text);

// As above for the file at `path`, read by ReadConfigurationFile
// (config/configuration_file.h), which throws ConfigurationFileError when
// it cannot be opened or read. Error messages name the file.
void ReadConfigurationTree(const std::string& path, boost::property_tree::ptree& tree);

// As above for a document's `text` already in memory, read from the file
// `fileName` (empty for none), which error messages name.
void ReadConfigurationText(std::string text, boost::property_tree::ptree& tree,
                           const std::string& fileName);

}  // namespace ostra

#endif  // OSTRA_SRC_CONFIG_CONFIGURATION_READER_H_
