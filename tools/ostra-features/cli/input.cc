#include "cli/input.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ostra_features {
namespace {

// Reads `file` to its end; returns the error number of a failed read, or 0.
int ReadAll(std::FILE* file, std::string& text) {
  // A regular file's size is known: taking it at once spares the copies of
  // a string that doubles as it grows, which for a document of gigabytes
  // held the old and the new text side by side.
  struct stat status {};
  if (::fstat(::fileno(file), &status) == 0 && S_ISREG(status.st_mode) && status.st_size > 0) {
    text.reserve(static_cast<std::size_t>(status.st_size));
  }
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

// What kind of file `mode` describes, for a refusal.
std::string KindOf(mode_t mode) {
  if (S_ISDIR(mode)) return "a folder";
  if (S_ISCHR(mode)) return "a character device";
  if (S_ISBLK(mode)) return "a block device";
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISSOCK(mode)) return "a socket";
  return "not a regular file";
}

}  // namespace

std::string SystemReason(int error) { return std::strerror(error); }

std::string ReadRegularFile(const std::string& path) {
  // Without O_NONBLOCK, opening a FIFO waits for a writer that may never
  // come; the kind is asked of the file opened, not of its name, so that
  // nothing can be swapped in between.
  // A socket cannot be opened at all; its name tells what it is.
  struct stat named {};
  if (::stat(path.c_str(), &named) == 0 && S_ISSOCK(named.st_mode)) {
    throw InputError{path, "is " + KindOf(named.st_mode) + ", not a regular file"};
  }
  errno = 0;
  const int descriptor = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (descriptor < 0) throw InputError{path, SystemReason(errno != 0 ? errno : ENOENT)};
  struct stat status {};
  if (::fstat(descriptor, &status) != 0) {
    const int error = errno;
    ::close(descriptor);
    throw InputError{path, SystemReason(error != 0 ? error : EIO)};
  }
  if (!S_ISREG(status.st_mode)) {
    ::close(descriptor);
    throw InputError{path, "is " + KindOf(status.st_mode) + ", not a regular file"};
  }
  std::FILE* file = ::fdopen(descriptor, "rb");
  if (file == nullptr) {
    const int error = errno;
    ::close(descriptor);
    throw InputError{path, SystemReason(error != 0 ? error : EIO)};
  }
  std::string text;
  const int error = ReadAll(file, text);
  std::fclose(file);
  if (error != 0) throw InputError{path, SystemReason(error)};
  return text;
}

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
