// Loading a generated document through InitFeatureManager, against the XML
// reader alone on the same bytes, and the heap that each of them uses.

#include <benchmark/benchmark.h>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <cstdint>
#include <map>
#include <stdexcept>
#include <string>

#include <boost/property_tree/ptree.hpp>
#include <boost/property_tree/xml_parser.hpp>

#include "ostra/feature_manager.h"
#include "support/counting_allocator.h"
#include "support/feature_document.h"
#include "support/memory_stream.h"

namespace ostra::bench {
namespace {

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

// Hands the memory freed by the last iteration back to the system, so that
// every iteration starts from a heap as a host has it at start-up: without
// this, the next iteration would first pay for merging the hundreds of
// thousands of small blocks that the last tree left behind, a cost that
// depends on which benchmark ran before rather than on the code measured.
void StartFromFreshHeap() {
#if defined(__GLIBC__)
  malloc_trim(0);
#endif
}

void InitOrThrow(const std::string& xml) {
  MemoryStream stream(xml);
  if (InitFeatureManager(stream, kPlatform, kLanguage, kLicensing, 0) != 0) {
    throw std::runtime_error("the generated document did not load");
  }
}

void ReportSize(benchmark::State& state, const FeatureDocument& document) {
  const auto features = static_cast<double>(document.paths.size());
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(document.xml.size()));
  state.counters["features"] = features;
  state.counters["per_feature"] = benchmark::Counter(
      features, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// The reader alone: the tree is built and then destroyed, as it is inside
// InitFeatureManager.
void BM_ReadXml(benchmark::State& state) {
  const FeatureDocument& document = DocumentOf(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) {
    {
      MemoryStream stream(document.xml);
      boost::property_tree::ptree tree;
      boost::property_tree::read_xml(stream, tree, kReaderFlags);
      benchmark::DoNotOptimize(tree.size());
    }
    state.PauseTiming();
    StartFromFreshHeap();
    state.ResumeTiming();
  }
  ReportSize(state, document);
}

// The whole load. The manager is torn down outside the timed part: the
// host pays for that at exit, not at start-up.
void BM_InitFeatureManager(benchmark::State& state) {
  const FeatureDocument& document = DocumentOf(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) {
    InitOrThrow(document.xml);
    state.PauseTiming();
    DeinitFeatureManager();
    StartFromFreshHeap();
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

void BM_InitFeatureManagerHeap(benchmark::State& state) {
  const FeatureDocument& document = DocumentOf(static_cast<std::size_t>(state.range(0)));
  std::int64_t peak = 0;
  std::int64_t kept = 0;
  for (auto _ : state) {
    const HeapTracking heap;
    InitOrThrow(document.xml);
    kept = heap.LiveBytes();
    peak = heap.PeakBytes();
    DeinitFeatureManager();
  }
  ReportHeap(state, "peak", peak, document.paths.size());
  ReportHeap(state, "kept", kept, document.paths.size());
}

BENCHMARK(BM_ReadXmlHeap)->ArgName("features")->Arg(10000)->Iterations(1);
BENCHMARK(BM_InitFeatureManagerHeap)->ArgName("features")->Arg(10000)->Iterations(1);

}  // namespace
}  // namespace ostra::bench
