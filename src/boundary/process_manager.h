// The one manager of a process, as an interface publishes it.
//
// Each library interface (the C++ entry points and the C functions) keeps one
// of these: the rules for building, fetching and destroying the manager are
// written here once and shared by both.

#ifndef OSTRA_SRC_BOUNDARY_PROCESS_MANAGER_H_
#define OSTRA_SRC_BOUNDARY_PROCESS_MANAGER_H_

#include <atomic>

#include <boost/property_tree/xml_parser.hpp>

#include "ostra/feature_manager.h"
#include "state/feature_manager_impl.h"

namespace ostra {

// The result code for the exception being handled, to be called inside a
// catch block: the reader's rejections (xml_parser_error) give
// kFeatureManagerErrParam, every other failure kFeatureManagerErrCant.
inline int CurrentFailureCode() noexcept {
  try {
    throw;
  } catch (const boost::property_tree::xml_parser_error&) {
    return kFeatureManagerErrParam;
  } catch (...) {
    return kFeatureManagerErrCant;
  }
}

// A slot for the process-wide manager: null until a manager is built or
// fetched, null again after Deinit. The host calls Init and Deinit while no
// other thread uses the library, but queries may overlap, and the first of
// them builds the default manager: that build is published by one
// compare-and-swap, so two first queries agree on one manager and the loser
// destroys its own. Once a manager exists a query costs one acquire load,
// a plain load on the processors the library ships for. The slot has no
// destructor, so a manager left at unload is never destroyed.
class ProcessManager {
 public:
  constexpr ProcessManager() = default;

  // Builds a manager with `build` (a callable returning a new
  // FeatureManagerImpl) and publishes it, unless one exists already; then
  // it returns 0 without calling `build` (Exists() tells the two apart
  // beforehand). The manager is published only once it is built whole. A
  // failure gives CurrentFailureCode(); on failure the slot stays empty.
  // `onFailure(code)`, when given, runs inside the catch block, so it can
  // look at the exception.
  template <class Build>
  int Init(Build&& build) noexcept {
    return Init(build, [](int) noexcept {});
  }

  template <class Build, class OnFailure>
  int Init(Build&& build, OnFailure&& onFailure) noexcept {
    if (Exists()) return 0;
    try {
      manager_.store(build(), std::memory_order_release);
      return 0;
    } catch (...) {
      const int code = CurrentFailureCode();
      onFailure(code);
      return code;
    }
  }

  // Whether a manager is published.
  bool Exists() const noexcept { return manager_.load(std::memory_order_acquire) != nullptr; }

  // The published manager; without one, publishes a default manager (only
  // always-on paths enabled) first. Throws std::bad_alloc when building it
  // fails, and the slot then stays empty.
  FeatureManagerImpl& Get() {
    FeatureManagerImpl* const published = manager_.load(std::memory_order_acquire);
    return published != nullptr ? *published : PublishDefault();
  }

  // Destroys the published manager, if any, and empties the slot.
  void Deinit() noexcept {
    // Destroy through the interface's virtual destructor, as the host's view
    // of the object would.
    IFeatureManager* manager = manager_.exchange(nullptr, std::memory_order_acq_rel);
    delete manager;
  }

 private:
  FeatureManagerImpl& PublishDefault() {
    FeatureManagerImpl* const built = new FeatureManagerImpl();
    FeatureManagerImpl* expected = nullptr;
    if (manager_.compare_exchange_strong(expected, built, std::memory_order_acq_rel,
                                         std::memory_order_acquire)) {
      return *built;
    }
    // Another first query published its manager meanwhile.
    delete built;
    return *expected;
  }

  std::atomic<FeatureManagerImpl*> manager_{nullptr};
};

}  // namespace ostra

#endif  // OSTRA_SRC_BOUNDARY_PROCESS_MANAGER_H_
