// Queries against a manager loaded from a generated document of 10,000
// features nested four levels deep. Each query benchmark has a baseline that
// performs the container look-ups the query rules call for, on the same
// containers, with the ancestor keys built in advance: the ratio of the two
// is what the query adds to the look-ups themselves.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "state/feature_manager_impl.h"
#include "state/split_tokens.h"
#include "support/counting_allocator.h"
#include "support/feature_document.h"
#include "support/memory_stream.h"

namespace ostra::bench {
namespace {

using ostra_test::AllocationScope;
using ostra_test::HeapTracking;

constexpr std::size_t kQueryFeatureCount = 10000;
// Paths per benchmark, visited in turn so that the caches see a spread of
// the map rather than one entry.
constexpr std::size_t kPathsPerCase = 512;

struct QueryCase {
  std::string path;
  // The path's components joined with single '/'; every ancestor is a
  // prefix of it, of the lengths below, shortest first.
  std::string joined;
  std::vector<std::size_t> ancestorLengths;
};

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

  std::vector<QueryCase> Cases(PathShape shape, int depth) const {
    std::vector<QueryCase> cases;
    for (const std::string& listed : ReachablePaths(depth)) {
      QueryCase query;
      query.path = ShapePath(listed, shape);
      std::vector<std::string> components;
      SplitTokens(query.path, components, "/");
      for (std::size_t k = 0; k < components.size(); ++k) {
        if (k > 0) {
          query.ancestorLengths.push_back(query.joined.size());
          query.joined += '/';
        }
        query.joined += components[k];
      }
      cases.push_back(std::move(query));
    }
    return cases;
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
  }

  std::unique_ptr<FeatureManagerImpl> Load(std::int32_t options) const {
    MemoryStream stream(document_.xml);
    return std::make_unique<FeatureManagerImpl>(stream, kPlatform, kLanguage, kLicensing, options);
  }

  FeatureDocument document_;
  std::unique_ptr<FeatureManagerImpl> plainManager_;
  std::unique_ptr<FeatureManagerImpl> suppressingManager_;
  std::vector<std::vector<std::string>> reachable_;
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
  const std::vector<QueryCase> cases = QueryWorld::Get().Cases(args.shape, args.depth);
  std::size_t next = 0;
  const AllocationScope scope;
  for (auto _ : state) {
    benchmark::DoNotOptimize(manager.IsFeatureEnabled(cases[next].path));
    if (++next == cases.size()) next = 0;
  }
  ReportAllocations(state, scope);
}

// The look-ups of a query, with keys that need no work, whose path and ancestors are on neither
// built-in list and whose ancestors all pass: the always-on list (and, under option bit 0, the
// suppressible list) and the states for the path and for every ancestor, then the state of the path
// itself.
bool LookUpAsTheRulesDo(const FeatureManagerImpl& manager, bool suppressing,
                        const QueryCase& query) {
  const auto& alwaysOn = manager.always_on_features();
  const auto& suppressible = manager.suppressible_features();
  const auto& states = manager.feature_states();
  bool listed = alwaysOn.find(query.path) != alwaysOn.end();
  if (suppressing) listed |= suppressible.find(query.path) != suppressible.end();
  for (const std::size_t length : query.ancestorLengths) {
    const std::string_view ancestor(query.joined.data(), length);
    listed |= alwaysOn.find(ancestor) != alwaysOn.end();
    if (suppressing) listed |= suppressible.find(ancestor) != suppressible.end();
    const auto state = states.find(ancestor);
    listed |= state != states.end() && !state->second;
  }
  const auto own = states.find(query.path);
  return !listed && own != states.end() && own->second;
}

void BM_IsFeatureEnabledBaseline(benchmark::State& state) {
  const QueryArgs args = ArgsOf(state);
  const FeatureManagerImpl& manager = QueryWorld::Get().Manager(args.suppressing);
  const std::vector<QueryCase> cases = QueryWorld::Get().Cases(args.shape, args.depth);
  std::size_t next = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(LookUpAsTheRulesDo(manager, args.suppressing, cases[next]));
    if (++next == cases.size()) next = 0;
  }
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
BENCHMARK(BM_IsFeatureEnabledBaseline)->Apply(QueryArguments);

// The ratios, with both sides measured in every iteration, one right after
// the other and in alternating order: on a machine shared with other work
// the speed of memory changes from one second to the next, and benchmarks
// run apart do not see the same machine.
struct PairedTimes {
  double first = 0;
  double second = 0;
  bool firstFirst = true;

  template <class First, class Second>
  double Run(First&& first, Second&& second) {
    const double a = firstFirst ? SecondsOf(first) : SecondsOf(second);
    const double b = firstFirst ? SecondsOf(second) : SecondsOf(first);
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

  void Report(benchmark::State& state, const char* firstName, const char* secondName,
              std::size_t callsPerIteration) const {
    const double calls = static_cast<double>(state.iterations() * callsPerIteration);
    state.counters[firstName] = first * 1e9 / calls;
    state.counters[secondName] = second * 1e9 / calls;
    state.counters["ratio"] = first / second;
  }
};

// IsFeatureEnabled over the look-ups it needs: each iteration asks about
// every path of the case once with either.
void BM_QueryOverLookups(benchmark::State& state) {
  const QueryArgs args = ArgsOf(state);
  const FeatureManagerImpl& manager = QueryWorld::Get().Manager(args.suppressing);
  const IFeatureManager& host = manager;
  const std::vector<QueryCase> cases = QueryWorld::Get().Cases(args.shape, args.depth);
  PairedTimes times;
  for (auto _ : state) {
    state.SetIterationTime(times.Run(
        [&] {
          for (const QueryCase& query : cases) {
            benchmark::DoNotOptimize(host.IsFeatureEnabled(query.path));
          }
        },
        [&] {
          for (const QueryCase& query : cases) {
            benchmark::DoNotOptimize(LookUpAsTheRulesDo(manager, args.suppressing, query));
          }
        }));
  }
  times.Report(state, "query_ns", "lookups_ns", cases.size());
}

BENCHMARK(BM_QueryOverLookups)->Apply(QueryArguments)->UseManualTime();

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
// the one look-up of the list in the properties map that the operation
// cannot do without.
void BM_PropertiesOverQueryAndCopy(benchmark::State& state) {
  const FeatureManagerImpl& impl = QueryWorld::Get().Manager(false);
  const IFeatureManager& manager = impl;
  const auto& stored = impl.feature_properties();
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
        list = stored.find(query.path)->second;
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
  const std::vector<QueryCase> cases = QueryWorld::Get().Cases(PathShape::kHit, kMaxDepth);
  std::size_t next = static_cast<std::size_t>(state.thread_index()) * 97 % cases.size();
  for (auto _ : state) {
    benchmark::DoNotOptimize(manager.IsFeatureEnabled(cases[next].path));
    if (++next == cases.size()) next = 0;
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}

BENCHMARK(BM_ConcurrentQueries)->ThreadRange(1, 8)->UseRealTime();

}  // namespace
}  // namespace ostra::bench
