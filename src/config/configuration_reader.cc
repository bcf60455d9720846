#include "config/configuration_reader.h"

#include <algorithm>
#include <fstream>
#include <locale>

#include "config/depth_guard.h"
#include "config/text_buffer.h"

namespace ostra {
namespace {

using boost::property_tree::ptree;
using boost::property_tree::xml_parser_error;

// Takes in the rest of the stream, exactly as the reader itself would.
std::string ReadRemaining(std::istream& config, const std::string& fileName) {
  config.unsetf(std::ios::skipws);
  std::string text;
  if (std::streambuf* buffer = config.rdbuf()) {
    // Memory streams and regular files know how much they hold; taking room
    // for all of it at once saves copying the text each time it outgrows
    // the string.
    const std::streamsize known = buffer->in_avail();
    if (known > 0) text.reserve(static_cast<std::size_t>(known));
    char chunk[16384];
    for (;;) {
      const std::streamsize got = buffer->sgetn(chunk, sizeof chunk);
      if (got <= 0) break;
      text.append(chunk, static_cast<std::size_t>(got));
    }
  }
  if (!config.good()) throw xml_parser_error("read error", fileName, 0);
  return text;
}

void RejectDeepNesting(const std::string& text, const std::string& fileName) {
  const long offset = FindElementDeeperThan(text.c_str(), kMaxElementDepth);
  if (offset < 0) return;
  const auto line = 1 + std::count(text.begin(), text.begin() + offset, '\n');
  throw xml_parser_error("elements nest deeper than 256 levels", fileName,
                         static_cast<unsigned long>(line));
}

void ParseConfigurationText(const std::string& text, ptree& tree, const std::string& fileName) {
  RejectDeepNesting(text, fileName);
  TextBuffer buffer(text);
  std::istream textStream(&buffer);
  try {
    boost::property_tree::read_xml(textStream, tree, kReaderFlags);
  } catch (const xml_parser_error& error) {
    if (fileName.empty()) throw;
    // The reader saw only memory; name the file the text came from.
    throw xml_parser_error(error.message(), fileName, error.line());
  }
}

}  // namespace

xml_parser_error ConfigurationStreamFailed() {
  return xml_parser_error("stream is in a failed state", std::string(), 0);
}

void ReadConfigurationTree(std::istream& config, ptree& tree) {
  ParseConfigurationText(ReadRemaining(config, std::string()), tree, std::string());
}

void ReadConfigurationTree(const std::string& path, ptree& tree) {
  std::ifstream file(path.c_str());
  if (!file) throw xml_parser_error("cannot open file", path, 0);
  file.imbue(std::locale());
  ParseConfigurationText(ReadRemaining(file, path), tree, path);
}

}  // namespace ostra
