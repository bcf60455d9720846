// Both sides of a ratio timed in every iteration, one right after the other
// and in alternating order: on a machine shared with other work the speed of
// memory changes from one second to the next, and benchmarks run apart do
// not see the same machine.

#ifndef OSTRA_BENCH_SUPPORT_PAIRED_TIMES_H_
#define OSTRA_BENCH_SUPPORT_PAIRED_TIMES_H_

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstddef>

namespace ostra::bench {

struct PairedTimes {
  // Seconds taken by each side, summed over the pairs run so far.
  double first = 0;
  double second = 0;
  bool firstFirst = true;

  // Runs `first` and `second` once each, in the order of the turn, and
  // returns the seconds both took.
  template <class First, class Second>
  double Run(First&& first, Second&& second) {
    return RunTimed([&] { return SecondsOf(first); }, [&] { return SecondsOf(second); });
  }

  // As Run, for sides that time themselves: each returns the seconds of
  // the part of its work that counts.
  template <class First, class Second>
  double RunTimed(First&& first, Second&& second) {
    const double a = firstFirst ? first() : second();
    const double b = firstFirst ? second() : first();
    this->first += firstFirst ? a : b;
    this->second += firstFirst ? b : a;
    firstFirst = !firstFirst;
    return a + b;
  }

  template <class Work>
  static double SecondsOf(Work&& work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }

  // Nanoseconds per call of each side, under the given names, and their
  // quotient as "ratio".
  void Report(benchmark::State& state, const char* firstName, const char* secondName,
              std::size_t callsPerIteration) const {
    const double calls = static_cast<double>(state.iterations() * callsPerIteration);
    state.counters[firstName] = first * 1e9 / calls;
    state.counters[secondName] = second * 1e9 / calls;
    state.counters["ratio"] = first / second;
  }
};

}  // namespace ostra::bench

#endif  // OSTRA_BENCH_SUPPORT_PAIRED_TIMES_H_
