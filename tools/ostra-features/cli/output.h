// Checking the tool's standard output: a write that fails (a full disk, a
// closed pipe) is reported with the system's own reason, not lost.

#ifndef OSTRA_TOOLS_OSTRA_FEATURES_CLI_OUTPUT_H_
#define OSTRA_TOOLS_OSTRA_FEATURES_CLI_OUTPUT_H_

namespace ostra_features {

// The name standard output goes by in messages.
constexpr char kStdoutName[] = "<stdout>";

// Routes std::cout through a buffer that remembers the system's reason for
// the first write that failed, which FinishStandardOutput reports. Call
// once, before anything is written to std::cout.
void UseCheckedStandardOutput();

// Flushes standard output; throws InputError (input.h) naming it when anything
// written to it was lost (a full disk, a closed pipe).
void FinishStandardOutput();

}  // namespace ostra_features

#endif  // OSTRA_TOOLS_OSTRA_FEATURES_CLI_OUTPUT_H_
