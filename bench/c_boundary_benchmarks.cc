// One ostra_is_feature_enabled of the C library against one IsFeatureEnabled
// of the C++ library, both as a host links them (each shared library with
// its own process-wide manager, loaded from the same document and context),
// over the same paths: the C boundary's own cost, its strlen included (the
// path reaches the query as a string_view; no string is built for it).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "ostra/feature_manager.h"
#include "ostra/feature_manager_c.h"
#include "support/feature_document.h"
#include "support/paired_times.h"

namespace ostra::bench {
namespace {

constexpr std::size_t kFeatureCount = 10000;
// One path in this many gets a miss in the mix of queries.
constexpr std::size_t kMissEvery = 5;

// The query mix of the C++ benchmarks: every listed path and a miss for
// every fifth, shuffled. Both managers are built once for the process.
const std::vector<std::string>& Mix() {
  static const std::vector<std::string> mix = [] {
    const FeatureDocument document = GenerateFeatureDocument(kFeatureCount);
    std::istringstream stream(document.xml);
    if (InitFeatureManager(stream, kPlatform, kLanguage, kLicensing, 0) != 0 ||
        ostra_init_from_memory(document.xml.data(), document.xml.size(), kPlatform, kLanguage,
                               kLicensing, 0) != OSTRA_OK) {
      throw std::runtime_error("the benchmark document was rejected");
    }
    std::vector<std::string> paths = document.paths;
    for (std::size_t i = 0; i < document.paths.size(); i += kMissEvery) {
      paths.push_back(ShapePath(document.paths[i], PathShape::kMiss));
    }
    std::shuffle(paths.begin(), paths.end(), std::mt19937(7));
    return paths;
  }();
  return mix;
}

// The C query over the C++ query, both sides in every iteration; the two
// libraries answer alike, which the run checks as it goes.
void BM_CQueryOverCxxQuery(benchmark::State& state) {
  const std::vector<std::string>& paths = Mix();
  const IFeatureManager& manager = *GetFeatureManager();
  std::size_t enabledC = 0;
  std::size_t enabledCxx = 0;
  PairedTimes times;
  for (auto _ : state) {
    state.SetIterationTime(times.Run(
        [&] {
          for (const std::string& path : paths) {
            const int enabled = ostra_is_feature_enabled(path.c_str());
            benchmark::DoNotOptimize(enabled);
            enabledC += static_cast<std::size_t>(enabled);
          }
        },
        [&] {
          for (const std::string& path : paths) {
            const bool enabled = manager.IsFeatureEnabled(path);
            benchmark::DoNotOptimize(enabled);
            enabledCxx += enabled ? 1 : 0;
          }
        }));
  }
  if (enabledC != enabledCxx) state.SkipWithError("the two libraries answered differently");
  times.Report(state, "c_query_ns", "cxx_query_ns", paths.size());
}

BENCHMARK(BM_CQueryOverCxxQuery)->UseManualTime();

}  // namespace
}  // namespace ostra::bench
