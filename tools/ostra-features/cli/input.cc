#include "cli/input.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace ostra_features {
namespace {

// Reads `file` to its end; returns the error number of a failed read, or 0.
int ReadAll(std::FILE* file, std::string& text) {
  char chunk[65536];
  for (;;) {
    errno = 0;
    const std::size_t got = std::fread(chunk, 1, sizeof chunk, file);
    text.append(chunk, got);
    if (got == sizeof chunk) continue;
    if (std::ferror(file) == 0) return 0;
    return errno != 0 ? errno : EIO;
  }
}

}  // namespace

std::string SystemReason(int error) { return std::strerror(error); }

std::string ReadWholeInput(const std::string& path) {
  std::string text;
  if (path == kStdinArgument) {
    const int error = ReadAll(stdin, text);
    if (error != 0) throw InputError{kStdinName, SystemReason(error)};
    return text;
  }
  errno = 0;
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) throw InputError{path, SystemReason(errno != 0 ? errno : ENOENT)};
  const int error = ReadAll(file, text);
  std::fclose(file);
  if (error != 0) throw InputError{path, SystemReason(error)};
  return text;
}

}  // namespace ostra_features
