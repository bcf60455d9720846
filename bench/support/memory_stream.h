// An input stream over text that is already in memory, so that a benchmark
// hands the same bytes to every reader without timing a copy of them.

#ifndef OSTRA_BENCH_SUPPORT_MEMORY_STREAM_H_
#define OSTRA_BENCH_SUPPORT_MEMORY_STREAM_H_

#include <istream>
#include <string>

#include "config/text_buffer.h"

namespace ostra::bench {

// Reads `text`, which must outlive the stream.
class MemoryStream : public std::istream {
 public:
  explicit MemoryStream(const std::string& text) : std::istream(nullptr), buffer_(text) {
    rdbuf(&buffer_);
  }

 private:
  TextBuffer buffer_;
};

}  // namespace ostra::bench

#endif  // OSTRA_BENCH_SUPPORT_MEMORY_STREAM_H_
