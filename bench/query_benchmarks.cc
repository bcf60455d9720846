// Queries against a manager loaded from a generated document of 10,000
// features nested four levels deep, against the cheapest answer a host
// could have: one find of the same path string in a std::unordered_set
// that holds exactly the paths that read enabled. Updates against the bare
// ordered-map work they must do.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <unordered_set>
#include <vector>

#include "lookup/path_index.h"
#include "state/feature_decision.h"
#include "state/feature_manager_impl.h"
#include "support/counting_allocator.h"
#include "support/feature_document.h"
#include "support/memory_stream.h"
#include "support/paired_times.h"

namespace ostra::bench {
namespace {

using ostra_test::AllocationScope;
using ostra_test::HeapTracking;

constexpr std::size_t kQueryFeatureCount = 10000;
// Paths per benchmark, visited in turn so that the caches see a spread of
// the map rather than one entry.
constexpr std::size_t kPathsPerCase = 512;
// One path in this many gets a miss in the mix of queries.
constexpr std::size_t kMissEvery = 5;

// The paths that read enabled, as the host's own set of them would hold
// them.
using EnabledSet = std::unordered_set<std::string>;

class QueryWorld {
 public:
  static const QueryWorld& Get() {
    static const QueryWorld world;
    return world;
  }

  const FeatureManagerImpl& Manager(bool suppressing) const {
    return suppressing ? *suppressingManager_ : *plainManager_;
  }

  // The listed paths of `depth` components whose ancestors all pass, so a
  // query walks the whole path.
  const std::vector<std::string>& ReachablePaths(int depth) const {
    return reachable_.at(static_cast<std::size_t>(depth - 1));
  }

  // Every reachable path of `depth` in `shape`.
  std::vector<std::string> Cases(PathShape shape, int depth) const {
    std::vector<std::string> cases;
    for (const std::string& listed : ReachablePaths(depth)) {
      cases.push_back(ShapePath(listed, shape));
    }
    return cases;
  }

  // Every listed path, depth 1 to 4, and a miss for every fifth of them
  // (its last component changed), in a shuffled order.
  const std::vector<std::string>& Mix() const { return mix_; }

  // The paths of the document and of the mix that `Manager(suppressing)`
  // reads enabled.
  const EnabledSet& Enabled(bool suppressing) const {
    return suppressing ? suppressingEnabled_ : plainEnabled_;
  }

 private:
  QueryWorld() : document_(GenerateFeatureDocument(kQueryFeatureCount)) {
    plainManager_ = Load(0);
    suppressingManager_ = Load(1);
    reachable_.resize(kMaxDepth);
    std::vector<std::vector<std::string>> byDepth(kMaxDepth);
    for (const std::string& path : document_.paths) {
      const DecisionLayer layer = plainManager_->ExplainFeature(path).layer;
      if (layer == DecisionLayer::kOwnState) {
        byDepth[static_cast<std::size_t>(PathDepth(path) - 1)].push_back(path);
      }
    }
    for (std::size_t d = 0; d < byDepth.size(); ++d) {
      const std::vector<std::string>& all = byDepth[d];
      if (all.empty()) throw std::runtime_error("no reachable path of some depth");
      // An even spread over the document, in document order.
      const std::size_t count = std::min(all.size(), kPathsPerCase);
      for (std::size_t i = 0; i < count; ++i) reachable_[d].push_back(all[i * all.size() / count]);
    }
    mix_ = document_.paths;
    for (std::size_t i = 0; i < document_.paths.size(); i += kMissEvery) {
      mix_.push_back(ShapePath(document_.paths[i], PathShape::kMiss));
    }
    std::shuffle(mix_.begin(), mix_.end(), std::mt19937(7));
    plainEnabled_ = EnabledPaths(*plainManager_);
    suppressingEnabled_ = EnabledPaths(*suppressingManager_);
  }

  EnabledSet EnabledPaths(const FeatureManagerImpl& manager) const {
    EnabledSet enabled;
    for (const std::string& path : mix_) {
      if (manager.IsFeatureEnabled(path)) enabled.insert(path);
    }
    return enabled;
  }

  std::unique_ptr<FeatureManagerImpl> Load(std::int32_t options) const {
    MemoryStream stream(document_.xml);
    return std::make_unique<FeatureManagerImpl>(stream, kPlatform, kLanguage, kLicensing, options);
  }

  FeatureDocument document_;
  std::unique_ptr<FeatureManagerImpl> plainManager_;
  std::unique_ptr<FeatureManagerImpl> suppressingManager_;
  std::vector<std::vector<std::string>> reachable_;
  std::vector<std::string> mix_;
  EnabledSet plainEnabled_;
  EnabledSet suppressingEnabled_;
};

struct QueryArgs {
  PathShape shape;
  int depth;
  bool suppressing;
};

QueryArgs ArgsOf(const benchmark::State& state) {
  return {kAllPathShapes[state.range(0)], static_cast<int>(state.range(1)), state.range(2) != 0};
}

void ReportAllocations(benchmark::State& state, const AllocationScope& scope) {
  state.counters["allocs_per_call"] = benchmark::Counter(static_cast<double>(scope.Allocations()),
                                                         benchmark::Counter::kAvgIterations);
}

void BM_IsFeatureEnabled(benchmark::State& state) {
  const QueryArgs args = ArgsOf(state);
  const IFeatureManager& manager = QueryWorld::Get().Manager(args.suppressing);
  const std::vector<std::string> cases = QueryWorld::Get().Cases(args.shape, args.depth);
  std::size_t next = 0;
  const AllocationScope scope;
  for (auto _ : state) {
    benchmark::DoNotOptimize(manager.IsFeatureEnabled(cases[next]));
    if (++next == cases.size()) next = 0;
  }
  ReportAllocations(state, scope);
}

void QueryArguments(benchmark::internal::Benchmark* benchmark) {
  benchmark->ArgNames({"shape", "depth", "option0"});
  for (std::size_t shape = 0; shape < std::size(kAllPathShapes); ++shape) {
    for (int depth = 1; depth <= kMaxDepth; ++depth) {
      for (int option = 0; option <= 1; ++option) {
        benchmark->Args({static_cast<std::int64_t>(shape), depth, option});
      }
    }
  }
}

BENCHMARK(BM_IsFeatureEnabled)->Apply(QueryArguments);

// IsFeatureEnabled over one find in the set of enabled paths, for each
// path of `paths`, taking both sides in every iteration.
void RunQueryOverHashFind(benchmark::State& state, bool suppressing,
                          const std::vector<std::string>& paths) {
  const IFeatureManager& manager = QueryWorld::Get().Manager(suppressing);
  const EnabledSet& enabled = QueryWorld::Get().Enabled(suppressing);
  PairedTimes times;
  for (auto _ : state) {
    state.SetIterationTime(times.Run(
        [&] {
          for (const std::string& path : paths) {
            benchmark::DoNotOptimize(manager.IsFeatureEnabled(path));
          }
        },
        [&] {
          for (const std::string& path : paths) {
            benchmark::DoNotOptimize(enabled.find(path) != enabled.end());
          }
        }));
  }
  times.Report(state, "query_ns", "hash_find_ns", paths.size());
}

// The mix of 10,000 listed paths of depth 1 to 4 and 2,000 misses.
void BM_QueryOverHashFind(benchmark::State& state) {
  RunQueryOverHashFind(state, state.range(0) != 0, QueryWorld::Get().Mix());
}

// One depth alone, hits (shape 0) or misses (shape 1).
void BM_QueryOverHashFindAtDepth(benchmark::State& state) {
  const QueryArgs args = ArgsOf(state);
  RunQueryOverHashFind(state, args.suppressing, QueryWorld::Get().Cases(args.shape, args.depth));
}

void DepthArguments(benchmark::internal::Benchmark* benchmark) {
  benchmark->ArgNames({"shape", "depth", "option0"});
  for (const PathShape shape : {PathShape::kHit, PathShape::kMiss}) {
    for (int depth = 1; depth <= kMaxDepth; ++depth) {
      for (int option = 0; option <= 1; ++option) {
        benchmark->Args({static_cast<std::int64_t>(shape), depth, option});
      }
    }
  }
}

BENCHMARK(BM_QueryOverHashFind)->ArgName("option0")->DenseRange(0, 1)->UseManualTime();
BENCHMARK(BM_QueryOverHashFindAtDepth)->Apply(DepthArguments)->UseManualTime();

// GetFeatureProperties into a list that the caller reuses, against the
// query plus a plain copy of the stored list into the same kind of list.
struct PropertyCase {
  std::string path;
  const FeaturePropertyList* stored;
};

std::vector<PropertyCase> PropertyCases(int depth) {
  const QueryWorld& world = QueryWorld::Get();
  const auto& properties = world.Manager(false).feature_properties();
  std::vector<PropertyCase> cases;
  for (const std::string& path : world.ReachablePaths(depth)) {
    const auto stored = properties.find(path);
    if (stored != properties.end()) cases.push_back({path, &stored->second});
  }
  return cases;
}

void BM_GetFeatureProperties(benchmark::State& state) {
  const IFeatureManager& manager = QueryWorld::Get().Manager(false);
  const std::vector<PropertyCase> cases = PropertyCases(static_cast<int>(state.range(0)));
  FeaturePropertyList list;
  list.reserve(8);
  std::size_t next = 0;
  const AllocationScope scope;
  for (auto _ : state) {
    manager.GetFeatureProperties(cases[next].path, list);
    benchmark::DoNotOptimize(list.data());
    if (++next == cases.size()) next = 0;
  }
  ReportAllocations(state, scope);
}

void BM_IsFeatureEnabledPlusCopy(benchmark::State& state) {
  const IFeatureManager& manager = QueryWorld::Get().Manager(false);
  const std::vector<PropertyCase> cases = PropertyCases(static_cast<int>(state.range(0)));
  FeaturePropertyList list;
  list.reserve(8);
  std::size_t next = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(manager.IsFeatureEnabled(cases[next].path));
    list = *cases[next].stored;
    benchmark::DoNotOptimize(list.data());
    if (++next == cases.size()) next = 0;
  }
}

// GetFeatureProperties over IsFeatureEnabled plus a plain copy of the
// stored list, found in advance; and, as a second ratio, over the same plus
// the one look-up of the list in the index that the operation cannot do
// without.
void BM_PropertiesOverQueryAndCopy(benchmark::State& state) {
  const FeatureManagerImpl& impl = QueryWorld::Get().Manager(false);
  const IFeatureManager& manager = impl;
  const FeatureStateIndex& index = impl.feature_indexes().features;
  const std::vector<PropertyCase> cases = PropertyCases(static_cast<int>(state.range(0)));
  FeaturePropertyList list;
  list.reserve(8);
  const auto properties = [&] {
    for (const PropertyCase& query : cases) {
      manager.GetFeatureProperties(query.path, list);
      benchmark::DoNotOptimize(list.data());
    }
  };
  PairedTimes withoutLookup;
  PairedTimes withLookup;
  for (auto _ : state) {
    const double first = withoutLookup.Run(properties, [&] {
      for (const PropertyCase& query : cases) {
        benchmark::DoNotOptimize(manager.IsFeatureEnabled(query.path));
        list = *query.stored;
        benchmark::DoNotOptimize(list.data());
      }
    });
    const double second = withLookup.Run(properties, [&] {
      for (const PropertyCase& query : cases) {
        benchmark::DoNotOptimize(manager.IsFeatureEnabled(query.path));
        list = *index.FindProperties(HashedPath::Exact(query.path));
        benchmark::DoNotOptimize(list.data());
      }
    });
    state.SetIterationTime(first + second);
  }
  withoutLookup.Report(state, "properties_ns", "query_and_copy_ns", cases.size());
  state.counters["ratio_with_lookup"] = withLookup.first / withLookup.second;
}

BENCHMARK(BM_GetFeatureProperties)->ArgName("depth")->DenseRange(1, kMaxDepth);
BENCHMARK(BM_IsFeatureEnabledPlusCopy)->ArgName("depth")->DenseRange(1, kMaxDepth);
BENCHMARK(BM_PropertiesOverQueryAndCopy)
    ->ArgName("depth")
    ->DenseRange(1, kMaxDepth)
    ->UseManualTime();

// Several threads asking the same manager at once. Reads take no lock and
// write nothing shared, so the rate per thread stays flat while the machine
// has a free core for each thread.
void BM_ConcurrentQueries(benchmark::State& state) {
  const IFeatureManager& manager = QueryWorld::Get().Manager(false);
  const std::vector<std::string>& cases = QueryWorld::Get().Mix();
  std::size_t next = static_cast<std::size_t>(state.thread_index()) * 997 % cases.size();
  for (auto _ : state) {
    benchmark::DoNotOptimize(manager.IsFeatureEnabled(cases[next]));
    if (++next == cases.size()) next = 0;
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}

BENCHMARK(BM_ConcurrentQueries)->ThreadRange(1, 8)->UseRealTime();

// SetFeatureEnabled on a 100,000-feature manager, index upkeep included,
// against the bare ordered-map work the rules call for: one insert-or-assign
// for the path and, when it enables, one for each ancestor, with every key
// built in advance.
constexpr std::size_t kUpdateFeatureCount = 100000;
constexpr std::size_t kUpdatesPerIteration = 2000;

struct Update {
  std::string path;
  bool enabled;
  std::vector<std::string> ancestors;  // shortest first
};

class UpdateWorld {
 public:
  static UpdateWorld& Get() {
    static UpdateWorld world;
    return world;
  }

  // Half the updates flip listed paths, by turns off and on; the other half
  // enable paths that are new, each below a listed path.
  std::vector<Update> NextUpdates() {
    std::vector<Update> updates;
    for (std::size_t i = 0; i < kUpdatesPerIteration; ++i) {
      const std::string& listed = document_.paths[random_() % document_.paths.size()];
      Update update{listed, (i / 2) % 2 == 0, {}};
      if (i % 2 == 1) {
        update.path = listed + "/New" + std::to_string(serial_++);
        update.enabled = true;
      }
      for (std::size_t slash = update.path.find('/'); slash != std::string::npos;
           slash = update.path.find('/', slash + 1)) {
        update.ancestors.push_back(update.path.substr(0, slash));
      }
      updates.push_back(std::move(update));
    }
    return updates;
  }

  FeatureManagerImpl& Manager() { return *manager_; }
  FeatureManagerImpl::StateMap& Map() { return map_; }

 private:
  UpdateWorld() : document_(GenerateFeatureDocument(kUpdateFeatureCount)) {
    MemoryStream stream(document_.xml);
    manager_ = std::make_unique<FeatureManagerImpl>(stream, kPlatform, kLanguage, kLicensing, 0);
    map_ = manager_->feature_states();
  }

  FeatureDocument document_;
  std::unique_ptr<FeatureManagerImpl> manager_;
  FeatureManagerImpl::StateMap map_;
  std::mt19937 random_{3};
  std::size_t serial_ = 0;
};

void BM_SetOverMapWork(benchmark::State& state) {
  UpdateWorld& world = UpdateWorld::Get();
  IFeatureManager& manager = world.Manager();
  FeatureManagerImpl::StateMap& map = world.Map();
  PairedTimes times;
  for (auto _ : state) {
    const std::vector<Update> updates = world.NextUpdates();
    state.SetIterationTime(times.Run(
        [&] {
          for (const Update& update : updates)
            manager.SetFeatureEnabled(update.path, update.enabled);
        },
        [&] {
          for (const Update& update : updates) {
            map.insert_or_assign(update.path, update.enabled);
            if (!update.enabled) continue;
            for (const std::string& ancestor : update.ancestors)
              map.insert_or_assign(ancestor, true);
          }
        }));
  }
  times.Report(state, "set_ns", "map_work_ns", kUpdatesPerIteration);
}

// A fixed number of iterations: every one adds new paths to both sides.
BENCHMARK(BM_SetOverMapWork)->Iterations(50)->UseManualTime();

}  // namespace
}  // namespace ostra::bench
