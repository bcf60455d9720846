// The heap that one load uses: InitFeatureManager against Boost's read_xml
// alone on the same document. These run with the counting allocator; their
// times mean nothing (the loading benchmarks time the loads without it).

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include <boost/property_tree/ptree.hpp>

#include "lookup/path_index.h"
#include "ostra/feature_manager.h"
#include "state/feature_manager_impl.h"
#include "support/counting_allocator.h"
#include "support/document_loads.h"

namespace ostra::bench {
namespace {

using ostra_test::AllocationScope;
using ostra_test::HeapTracking;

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
      boost::property_tree::ptree tree;
      ReadXmlTree(document.xml, tree);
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
    indexBytes = manager.feature_indexes().features.StorageBytes();
    indexedPaths = manager.feature_indexes().features.size();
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
