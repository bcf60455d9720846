// Observes how deep the XML reader recurses. The reader recurses through
// rapidxml's xml_document::parse_element, one frame per element level.
// Where the build supports it (Linux, GCC or clang), reader_probe.cc, where
// the reader's template code is instantiated, is compiled with
// -finstrument-functions, so each of its functions calls
// __cyg_profile_func_enter and __cyg_profile_func_exit with its own address;
// recursion_counter.cc counts the active frames of one function.

#ifndef OSTRA_FUZZ_RECURSION_COUNTER_H_
#define OSTRA_FUZZ_RECURSION_COUNTER_H_

namespace ostra_fuzz {

// Starts a new count of the active frames of `function`.
void StartCountingRecursion(const void* function);

// The most frames of the counted function active at once since the count
// started, or -1 when this build cannot observe them.
int DeepestRecursion();

}  // namespace ostra_fuzz

#endif  // OSTRA_FUZZ_RECURSION_COUNTER_H_
