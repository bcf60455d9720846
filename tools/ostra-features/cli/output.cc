#include "cli/output.h"

#include <cerrno>
#include <cstdio>
#include <iostream>
#include <streambuf>

#include "cli/input.h"

namespace ostra_features {
namespace {

// Standard output's buffer, which keeps the error number of the first write
// that failed: by the time the output is finished, many calls later, errno
// says nothing about it any more.
class CheckedOutputBuffer final : public std::streambuf {
 public:
  CheckedOutputBuffer() { setp(buffer_, buffer_ + sizeof buffer_); }
  int error() const { return error_; }

  // Writes out what is buffered; false once anything was lost.
  bool Drain() {
    const std::size_t size = static_cast<std::size_t>(pptr() - pbase());
    setp(buffer_, buffer_ + sizeof buffer_);
    if (error_ != 0) return false;
    errno = 0;
    if (size != 0 && std::fwrite(buffer_, 1, size, stdout) != size) Fail();
    if (error_ == 0 && std::fflush(stdout) != 0) Fail();
    return error_ == 0;
  }

 protected:
  int_type overflow(int_type c) override {
    if (!Drain()) return traits_type::eof();
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    *pptr() = traits_type::to_char_type(c);
    pbump(1);
    return c;
  }
  int sync() override { return Drain() ? 0 : -1; }

 private:
  void Fail() { error_ = errno != 0 ? errno : EIO; }

  char buffer_[1 << 16];
  int error_ = 0;
};

CheckedOutputBuffer& OutputBuffer() {
  static CheckedOutputBuffer buffer;
  return buffer;
}

}  // namespace

void UseCheckedStandardOutput() { std::cout.rdbuf(&OutputBuffer()); }

void FinishStandardOutput() {
  std::cout.flush();
  CheckedOutputBuffer& buffer = OutputBuffer();
  const bool lost = std::cout.rdbuf() == &buffer ? !buffer.Drain() || !std::cout
                                                 : !std::cout || std::fflush(stdout) != 0;
  const int error = std::cout.rdbuf() == &buffer ? buffer.error() : errno;
  if (lost) throw InputError{kStdoutName, SystemReason(error != 0 ? error : EIO)};
}

}  // namespace ostra_features
