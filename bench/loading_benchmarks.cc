// Loading a generated document through InitFeatureManager, against the XML
// reader alone on the same bytes, and the heap that each of them uses.

#include <benchmark/benchmark.h>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <stdexcept>
#include <string>

#include <boost/property_tree/ptree.hpp>
#include <boost/property_tree/xml_parser.hpp>

#include "ostra/feature_manager.h"
#include "state/feature_manager_impl.h"
#include "support/counting_allocator.h"
#include "support/feature_document.h"
#include "support/memory_stream.h"

namespace ostra::bench {
namespace {

using ostra_test::AllocationScope;
using ostra_test::HeapTracking;

constexpr int kReaderFlags = 7;  // no_concat_text | no_comments | trim_whitespace

// One document per size, generated on first use.
const FeatureDocument& DocumentOf(std::size_t featureCount) {
  static std::map<std::size_t, FeatureDocument> documents;
  auto found = documents.find(featureCount);
  if (found == documents.end()) {
    found = documents.emplace(featureCount, GenerateFeatureDocument(featureCount)).first;
  }
  return found->second;
}

// Keeps glibc's heap in the process from one load to the next: freed memory
// is neither trimmed nor unmapped, and the heap grows in large steps. A
// host's start-up pays for page faults once, whatever it loads; left to the
// defaults, each load here would fault in its tree's pages afresh, and that
// cost, the same on both sides of a ratio, would hide the library's own.
// Each loading benchmark loads once before it starts timing.
//
// Freed small blocks wait in glibc's fast bins until the next large request
// or release merges them all, which for the 300,000 blocks of a tree takes
// as long as reading it. SettleHeap makes that happen after the timed part,
// so that neither side of a ratio pays for the blocks the other freed.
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

void InitOrThrow(const std::string& xml) {
  MemoryStream stream(xml);
  if (InitFeatureManager(stream, kPlatform, kLanguage, kLicensing, 0) != 0) {
    throw std::runtime_error("the generated document did not load");
  }
}

// The XML reader alone; the tree is built and then destroyed, as it is
// inside InitFeatureManager.
void ReadXmlOnce(const std::string& xml) {
  MemoryStream stream(xml);
  boost::property_tree::ptree tree;
  boost::property_tree::read_xml(stream, tree, kReaderFlags);
  benchmark::DoNotOptimize(tree.size());
}

void ReportSize(benchmark::State& state, const FeatureDocument& document) {
  const auto features = static_cast<double>(document.paths.size());
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(document.xml.size()));
  state.counters["features"] = features;
  state.counters["per_feature"] = benchmark::Counter(
      features, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_ReadXml(benchmark::State& state) {
  const FeatureDocument& document = DocumentOf(static_cast<std::size_t>(state.range(0)));
  ReadXmlOnce(document.xml);
  for (auto _ : state) {
    ReadXmlOnce(document.xml);
    state.PauseTiming();
    SettleHeap();
    state.ResumeTiming();
  }
  ReportSize(state, document);
}

// The whole load. The manager is torn down outside the timed part: the
// host pays for that at exit, not at start-up.
void BM_InitFeatureManager(benchmark::State& state) {
  const FeatureDocument& document = DocumentOf(static_cast<std::size_t>(state.range(0)));
  InitOrThrow(document.xml);
  DeinitFeatureManager();
  for (auto _ : state) {
    InitOrThrow(document.xml);
    state.PauseTiming();
    DeinitFeatureManager();
    SettleHeap();
    state.ResumeTiming();
  }
  ReportSize(state, document);
}

BENCHMARK(BM_ReadXml)
    ->ArgName("features")
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InitFeatureManager)
    ->ArgName("features")
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond);

// The ratios. On a machine shared with other work, the speed of memory
// changes from one second to the next, and two benchmarks run apart do not
// see the same machine. These take both sides of a ratio in every
// iteration, one right after the other and in alternating order, so that
// each pair shares the conditions it ran under.
using Clock = std::chrono::steady_clock;

// Seconds one load takes; the clean-up after it is not counted.
// With `settle`, the merging of the freed blocks is kept out of the next
// load; without, each load pays for the blocks the one before it freed.
double SecondsToRead(const std::string& xml, bool settle = true) {
  const Clock::time_point start = Clock::now();
  ReadXmlOnce(xml);
  const std::chrono::duration<double> taken = Clock::now() - start;
  if (settle) SettleHeap();
  return taken.count();
}

double SecondsToInit(const std::string& xml, bool settle = true) {
  const Clock::time_point start = Clock::now();
  InitOrThrow(xml);
  const std::chrono::duration<double> taken = Clock::now() - start;
  DeinitFeatureManager();
  if (settle) SettleHeap();
  return taken.count();
}

// InitFeatureManager against read_xml alone, on the 10,000-feature document;
// settled:0 leaves the merging of freed blocks to the next load, as a host
// would, settled:1 keeps it out of both sides.
void BM_InitOverReadXml(benchmark::State& state) {
  const std::string& xml = DocumentOf(10000).xml;
  const bool settle = state.range(0) != 0;
  SecondsToRead(xml);
  SecondsToInit(xml);
  double read = 0;
  double init = 0;
  bool readFirst = true;
  for (auto _ : state) {
    const double first = readFirst ? SecondsToRead(xml, settle) : SecondsToInit(xml, settle);
    const double second = readFirst ? SecondsToInit(xml, settle) : SecondsToRead(xml, settle);
    (readFirst ? read : init) += first;
    (readFirst ? init : read) += second;
    readFirst = !readFirst;
    state.SetIterationTime(first + second);
  }
  const auto iterations = static_cast<double>(state.iterations());
  state.counters["read_xml_ms"] = read * 1e3 / iterations;
  state.counters["init_ms"] = init * 1e3 / iterations;
  state.counters["ratio"] = init / read;
}

// Time per feature of InitFeatureManager at 100,000 features against
// 1,000 features; the small document is loaded 100 times per pair.
void BM_InitGrowth(benchmark::State& state) {
  const FeatureDocument& small = DocumentOf(1000);
  const FeatureDocument& large = DocumentOf(100000);
  constexpr int kSmallLoads = 100;
  SecondsToInit(large.xml);
  double smallSeconds = 0;
  double largeSeconds = 0;
  bool smallFirst = true;
  for (auto _ : state) {
    double pair = 0;
    for (int side = 0; side < 2; ++side) {
      if ((side == 0) == smallFirst) {
        for (int i = 0; i < kSmallLoads; ++i) {
          const double seconds = SecondsToInit(small.xml);
          smallSeconds += seconds;
          pair += seconds;
        }
      } else {
        const double seconds = SecondsToInit(large.xml);
        largeSeconds += seconds;
        pair += seconds;
      }
    }
    smallFirst = !smallFirst;
    state.SetIterationTime(pair);
  }
  const double smallPerFeature =
      smallSeconds / (static_cast<double>(small.paths.size()) * kSmallLoads);
  const double largePerFeature = largeSeconds / static_cast<double>(large.paths.size());
  state.counters["us_per_feature_1k"] = smallPerFeature * 1e6;
  state.counters["us_per_feature_100k"] = largePerFeature * 1e6;
  state.counters["ratio"] = largePerFeature / smallPerFeature;
}

BENCHMARK(BM_InitOverReadXml)
    ->ArgName("settled")
    ->DenseRange(0, 1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InitGrowth)->UseManualTime()->Unit(benchmark::kMillisecond);

// Heap figures of one load; the time of these runs means nothing.
void ReportHeap(benchmark::State& state, const char* name, std::int64_t bytes,
                std::size_t features) {
  state.counters[name] = static_cast<double>(bytes);
  state.counters[std::string(name) + "_per_feature"] =
      static_cast<double>(bytes) / static_cast<double>(features);
}

void BM_ReadXmlHeap(benchmark::State& state) {
  const FeatureDocument& document = DocumentOf(static_cast<std::size_t>(state.range(0)));
  std::int64_t peak = 0;
  std::int64_t kept = 0;
  for (auto _ : state) {
    const HeapTracking heap;
    {
      MemoryStream stream(document.xml);
      boost::property_tree::ptree tree;
      boost::property_tree::read_xml(stream, tree, kReaderFlags);
      kept = heap.LiveBytes();
    }
    peak = heap.PeakBytes();
  }
  ReportHeap(state, "peak", peak, document.paths.size());
  ReportHeap(state, "tree", kept, document.paths.size());
}

// Also what the hashed index keeps of it, per path it indexes, and the
// blocks requested per feature by the load and by the reader alone.
void BM_InitFeatureManagerHeap(benchmark::State& state) {
  const FeatureDocument& document = DocumentOf(static_cast<std::size_t>(state.range(0)));
  std::int64_t peak = 0;
  std::int64_t kept = 0;
  std::size_t indexBytes = 0;
  std::size_t indexedPaths = 0;
  std::uint64_t initBlocks = 0;
  std::uint64_t readBlocks = 0;
  for (auto _ : state) {
    const HeapTracking heap;
    {
      const AllocationScope scope;
      InitOrThrow(document.xml);
      initBlocks = scope.Allocations();
    }
    kept = heap.LiveBytes();
    peak = heap.PeakBytes();
    const auto& manager = dynamic_cast<const FeatureManagerImpl&>(*GetFeatureManager());
    indexBytes = manager.feature_index().StorageBytes();
    indexedPaths = manager.feature_index().size();
    DeinitFeatureManager();
    const AllocationScope scope;
    ReadXmlOnce(document.xml);
    readBlocks = scope.Allocations();
  }
  const auto features = static_cast<double>(document.paths.size());
  ReportHeap(state, "peak", peak, document.paths.size());
  ReportHeap(state, "kept", kept, document.paths.size());
  state.counters["index_bytes_per_path"] =
      static_cast<double>(indexBytes) / static_cast<double>(indexedPaths);
  state.counters["allocs_per_feature"] = static_cast<double>(initBlocks) / features;
  state.counters["reader_allocs_per_feature"] = static_cast<double>(readBlocks) / features;
}

BENCHMARK(BM_ReadXmlHeap)->ArgName("features")->Arg(10000)->Iterations(1);
BENCHMARK(BM_InitFeatureManagerHeap)->ArgName("features")->Arg(10000)->Iterations(1);

}  // namespace
}  // namespace ostra::bench
