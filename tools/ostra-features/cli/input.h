// Reading the tool's inputs: every input is read once, whole, into memory,
// whatever kind of file it is (a regular file, a pipe, a FIFO, a terminal),
// and failures carry the system's own reason.

#ifndef OSTRA_TOOLS_OSTRA_FEATURES_CLI_INPUT_H_
#define OSTRA_TOOLS_OSTRA_FEATURES_CLI_INPUT_H_

#include <string>

namespace ostra_features {

// The name standard input goes by in messages.
constexpr char kStdinName[] = "<stdin>";
// The CONFIG argument that stands for standard input.
constexpr char kStdinArgument[] = "-";

// A file could not be opened, read or written: `reason` is the system's
// description of the error ("No such file or directory").
struct InputError {
  std::string source;
  std::string reason;
};

// Every byte of the file at `path`, or of standard input for "-". Throws
// InputError when it cannot be opened or read.
std::string ReadWholeInput(const std::string& path);

// Every byte of the file at `path`, which must be a regular file: another
// kind (a device, a FIFO, a socket, a folder) is refused with InputError
// before anything is read, and opening it never waits for a writer.
std::string ReadRegularFile(const std::string& path);

// The system's description of the error number `error`.
std::string SystemReason(int error);

}  // namespace ostra_features

#endif  // OSTRA_TOOLS_OSTRA_FEATURES_CLI_INPUT_H_
