// A read-only stream buffer over text that is already in memory.

#ifndef OSTRA_SRC_CONFIG_TEXT_BUFFER_H_
#define OSTRA_SRC_CONFIG_TEXT_BUFFER_H_

#include <cstddef>
#include <streambuf>
#include <string>

namespace ostra {

// Lets an std::istream read `text` (or the `size` bytes at `data`) without
// copying it into a string stream. The text must outlive the buffer and stay
// unchanged while it is read.
class TextBuffer : public std::streambuf {
 public:
  explicit TextBuffer(const std::string& text) : TextBuffer(text.data(), text.size()) {}

  TextBuffer(const char* data, std::size_t size) {
    // The get area is only read from; streambuf merely wants non-const
    // pointers.
    char* begin = const_cast<char*>(data);
    setg(begin, begin, begin + size);
  }
};

}  // namespace ostra

#endif  // OSTRA_SRC_CONFIG_TEXT_BUFFER_H_
