// Reading the tool's inputs and checking its output: every input is read
// once, whole, into memory, whatever kind of file it is (a regular file, a
// pipe, a FIFO, a terminal), and failures carry the system's own reason.

#ifndef OSTRA_TOOLS_OSTRA_FEATURES_INPUT_H_
#define OSTRA_TOOLS_OSTRA_FEATURES_INPUT_H_

#include <string>

namespace ostra_features {

// The name an input or output stream goes by in messages.
constexpr char kStdinName[] = "<stdin>";
constexpr char kStdoutName[] = "<stdout>";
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

// The system's description of the error number `error`.
std::string SystemReason(int error);

// Routes std::cout through a buffer that remembers the system's reason for
// the first write that failed, which FinishStandardOutput reports. Call
// once, before anything is written to std::cout.
void UseCheckedStandardOutput();

// Flushes standard output; throws InputError naming it when anything
// written to it was lost (a full disk, a closed pipe).
void FinishStandardOutput();

}  // namespace ostra_features

#endif  // OSTRA_TOOLS_OSTRA_FEATURES_INPUT_H_
