// Loading a generated document through InitFeatureManager, against the XML
// reader alone on the same bytes. This program keeps the global allocation
// functions as they are: a counting allocator's header in front of every
// block changes the sizes glibc sees, and with them what it does with the
// tree's blocks once they are freed (the heap figures are in
// heap_benchmarks.cc).

#include <benchmark/benchmark.h>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "ostra/feature_manager.h"
#include "support/document_loads.h"
#include "support/paired_times.h"

namespace ostra::bench {
namespace {

// Keeps glibc's heap in the process from one load to the next: freed memory
// is neither trimmed nor unmapped, and the heap grows in large steps. A
// host's start-up pays for page faults once, whatever it loads; left to the
// defaults, each load here would fault in its tree's pages afresh, and that
// cost, the same on both sides of a ratio, would hide the library's own.
// Each loading benchmark loads once before it starts timing.
//
// Freed small blocks wait in glibc's fast bins until the next large request
// or release merges them all, which for the 300,000 blocks of a tree takes
// about as long as reading it. SettleHeap makes that happen now.
#if defined(__GLIBC__)
const bool kHeapKeptInProcess = [] {
  constexpr int kMiB = 1 << 20;
  mallopt(M_TRIM_THRESHOLD, 1 << 30);
  mallopt(M_MMAP_THRESHOLD, 32 * kMiB);
  mallopt(M_TOP_PAD, 64 * kMiB);
  return true;
}();
#endif

void SettleHeap() {
  constexpr std::size_t kLargeRequest = std::size_t{1} << 20;
  void* block = std::malloc(kLargeRequest);
  benchmark::DoNotOptimize(block);
  std::free(block);
}

void ReportSize(benchmark::State& state, const FeatureDocument& document) {
  const auto features = static_cast<double>(document.paths.size());
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(document.xml.size()));
  state.counters["features"] = features;
  state.counters["per_feature"] = benchmark::Counter(
      features, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

using Clock = std::chrono::steady_clock;

// Who pays for glibc's merging of the blocks a load frees.
enum class Merge {
  // Each load, as part of its time: what a load costs the host. It is the
  // fair comparison, because the two sides differ in when the merge
  // happens, not in whether: InitFeatureManager destroys its tree and then
  // makes large requests of its own (the built-in lists are loaded last),
  // so glibc merges the tree's blocks inside the call, while read_xml alone
  // returns with them unmerged.
  kOwn,
  // The load that comes next, as back-to-back loads have it; the load after
  // read_xml then pays for read_xml's tree as well as for its own.
  kNext,
};

// Seconds one load takes; tearing the manager down is not counted.
double SecondsToRead(const std::string& xml, Merge merge = Merge::kOwn) {
  const Clock::time_point start = Clock::now();
  ReadXmlOnce(xml);
  if (merge == Merge::kOwn) SettleHeap();
  const std::chrono::duration<double> taken = Clock::now() - start;
  return taken.count();
}

double SecondsToInit(const std::string& xml, Merge merge = Merge::kOwn) {
  const Clock::time_point start = Clock::now();
  InitOrThrow(xml);
  if (merge == Merge::kOwn) SettleHeap();
  const std::chrono::duration<double> taken = Clock::now() - start;
  DeinitFeatureManager();
  if (merge == Merge::kOwn) SettleHeap();
  return taken.count();
}

// Each load alone, timed as SecondsToRead and SecondsToInit time it.
void BM_ReadXml(benchmark::State& state) {
  const FeatureDocument& document = DocumentOf(static_cast<std::size_t>(state.range(0)));
  SecondsToRead(document.xml);
  for (auto _ : state) state.SetIterationTime(SecondsToRead(document.xml));
  ReportSize(state, document);
}

void BM_InitFeatureManager(benchmark::State& state) {
  const FeatureDocument& document = DocumentOf(static_cast<std::size_t>(state.range(0)));
  SecondsToInit(document.xml);
  for (auto _ : state) state.SetIterationTime(SecondsToInit(document.xml));
  ReportSize(state, document);
}

BENCHMARK(BM_ReadXml)
    ->ArgName("features")
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InitFeatureManager)
    ->ArgName("features")
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// InitFeatureManager against read_xml alone, on the 10,000-feature document,
// both timed in every iteration.
void BM_InitOverReadXml(benchmark::State& state, Merge merge) {
  const std::string& xml = DocumentOf(10000).xml;
  SecondsToRead(xml);
  SecondsToInit(xml);
  PairedTimes times;
  for (auto _ : state) {
    state.SetIterationTime(times.RunTimed([&] { return SecondsToRead(xml, merge); },
                                          [&] { return SecondsToInit(xml, merge); }));
  }
  const auto iterations = static_cast<double>(state.iterations());
  state.counters["read_xml_ms"] = times.first * 1e3 / iterations;
  state.counters["init_ms"] = times.second * 1e3 / iterations;
  state.counters["ratio"] = times.second / times.first;
}

// The time per feature of one kind of load at 100,000 features and at
// 1,000, accumulated over the iterations of BM_InitGrowth.
class Growth {
 public:
  static constexpr int kSmallLoads = 100;

  // Loads the small document kSmallLoads times and the large one once, in
  // the order given; returns the seconds taken.
  template <class SecondsToLoad>
  double Measure(SecondsToLoad secondsToLoad, bool smallFirst) {
    double taken = 0;
    for (int side = 0; side < 2; ++side) {
      if ((side == 0) == smallFirst) {
        for (int i = 0; i < kSmallLoads; ++i) {
          const double seconds = secondsToLoad(DocumentOf(kSmall).xml);
          small_ += seconds;
          taken += seconds;
        }
      } else {
        const double seconds = secondsToLoad(DocumentOf(kLarge).xml);
        large_ += seconds;
        taken += seconds;
      }
    }
    return taken;
  }

  double SmallPerFeature() const { return small_ / (static_cast<double>(kSmall) * kSmallLoads); }
  double LargePerFeature() const { return large_ / static_cast<double>(kLarge); }
  double Ratio() const { return LargePerFeature() / SmallPerFeature(); }

 private:
  static constexpr std::size_t kSmall = 1000;
  static constexpr std::size_t kLarge = 100000;
  double small_ = 0;
  double large_ = 0;
};

// Time per feature of InitFeatureManager at 100,000 features against
// 1,000 features, and of read_xml alone in the same iterations: a large
// tree outgrows the caches that a small one stays in, for the reader as
// much as for the load, so the reader's growth is the floor for the load's.
void BM_InitGrowth(benchmark::State& state) {
  const auto init = [](const std::string& xml) { return SecondsToInit(xml); };
  const auto read = [](const std::string& xml) { return SecondsToRead(xml); };
  SecondsToInit(DocumentOf(100000).xml);
  Growth initGrowth;
  Growth readGrowth;
  bool smallFirst = true;
  for (auto _ : state) {
    const double seconds =
        initGrowth.Measure(init, smallFirst) + readGrowth.Measure(read, !smallFirst);
    smallFirst = !smallFirst;
    state.SetIterationTime(seconds);
  }
  state.counters["us_per_feature_1k"] = initGrowth.SmallPerFeature() * 1e6;
  state.counters["us_per_feature_100k"] = initGrowth.LargePerFeature() * 1e6;
  state.counters["ratio"] = initGrowth.Ratio();
  state.counters["read_xml_ratio"] = readGrowth.Ratio();
}

BENCHMARK_CAPTURE(BM_InitOverReadXml, own_merge, Merge::kOwn)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_InitOverReadXml, merge_left_to_next, Merge::kNext)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InitGrowth)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace ostra::bench
