// Feeds arbitrary bytes to InitFeatureManager (stream form), then queries and
// updates the manager it built with paths from the same input.
//
// Input layout: the document, then optionally a 0x01 byte and a trailer. The
// trailer's first byte is the option integer (sign-extended, so negative
// options occur too); its remaining bytes are lines: platform, language,
// licensing, then one operation per line:
//   +path   SetFeatureEnabled(path, true)
//   -path   SetFeatureEnabled(path, false)
//   #path   GetFeatureProperties(path)
//   path    IsFeatureEnabled(path)
// Without a trailer the context is win64 / en_US / pro, options 0, and no
// operations run beyond the checks below.
//
// Besides the sanitizers' own checks it aborts when the code is not one of
// the three, when a failed call leaves anything but the default manager
// behind, or when a query contradicts another. 'CANT' aborts too: the fuzzer
// never runs out of memory, so that code would mean an unexpected exception.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "ostra/feature_manager.h"
#include "state/feature_decision.h"
#include "state/feature_manager_impl.h"

namespace {

struct FuzzCase {
  std::string document;
  std::string platform = "win64";
  std::string language = "en_US";
  std::string licensing = "pro";
  int options = 0;
  std::vector<std::string> operations;
};

// Splits `text` at '\n'; a final line without '\n' counts too.
std::vector<std::string> Lines(std::string_view text) {
  std::vector<std::string> lines;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    lines.emplace_back(text.substr(0, end));
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return lines;
}

FuzzCase ParseInput(std::string_view input) {
  FuzzCase fuzzCase;
  const std::size_t marker = input.find('\x01');
  fuzzCase.document = std::string(input.substr(0, marker));
  if (marker == std::string_view::npos || marker + 1 >= input.size()) return fuzzCase;
  std::string_view trailer = input.substr(marker + 1);
  fuzzCase.options = static_cast<signed char>(trailer.front());
  trailer.remove_prefix(1);
  std::vector<std::string> lines = Lines(trailer);
  std::string* const context[] = {&fuzzCase.platform, &fuzzCase.language, &fuzzCase.licensing};
  std::size_t next = 0;
  for (std::string* field : context) {
    *field = next < lines.size() ? lines[next++] : std::string();
  }
  fuzzCase.operations.assign(lines.begin() + static_cast<std::ptrdiff_t>(next), lines.end());
  return fuzzCase;
}

[[noreturn]] void Fail(const char* what) {
  std::fprintf(stderr, "init fuzzer: %s\n", what);
  std::abort();
}

void Check(bool condition, const char* what) {
  if (!condition) Fail(what);
}

const ostra::FeatureManagerImpl& Impl(ostra::IFeatureManager* manager) {
  const auto* impl = dynamic_cast<const ostra::FeatureManagerImpl*>(manager);
  Check(impl != nullptr, "the manager is not a FeatureManagerImpl");
  return *impl;
}

// A failed InitFeatureManager leaves no manager, so the next
// GetFeatureManager builds the default one: nothing stored, a configuration
// assumed present.
void CheckNoManagerLeft() {
  const ostra::FeatureManagerImpl& impl = Impl(ostra::GetFeatureManager());
  Check(impl.feature_states().empty(), "a failed init left feature states");
  Check(impl.feature_properties().empty(), "a failed init left properties");
  Check(!impl.no_configuration(), "a failed init left a manager without configuration");
}

void CheckQuery(ostra::IFeatureManager& manager, const std::string& path) {
  const bool enabled = manager.IsFeatureEnabled(path);
  Check(Impl(&manager).ExplainFeature(path).enabled == enabled,
        "ExplainFeature and IsFeatureEnabled disagree");
  ostra::FeaturePropertyList properties{{"stale", "entry"}};
  manager.GetFeatureProperties(path, properties);
  if (!enabled) Check(properties.empty(), "a disabled feature has properties");
}

void RunOperation(ostra::IFeatureManager& manager, const std::string& operation) {
  if (operation.empty()) return CheckQuery(manager, operation);
  const std::string path = operation.substr(1);
  switch (operation.front()) {
    case '+':
    case '-': {
      const bool enabled = operation.front() == '+';
      manager.SetFeatureEnabled(path, enabled);
      const auto& states = Impl(&manager).feature_states();
      const auto stored = states.find(path);
      Check(stored != states.end() && stored->second == enabled,
            "SetFeatureEnabled did not record the state");
      CheckQuery(manager, path);
      break;
    }
    case '#':
      CheckQuery(manager, path);
      break;
    default:
      CheckQuery(manager, operation);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const FuzzCase fuzzCase = ParseInput(std::string_view(reinterpret_cast<const char*>(data), size));
  std::istringstream config(fuzzCase.document);
  const int code = ostra::InitFeatureManager(config, fuzzCase.platform, fuzzCase.language,
                                             fuzzCase.licensing, fuzzCase.options);
  if (code == ostra::kFeatureManagerErrCant) Fail("'CANT' without memory exhaustion");
  Check(code == 0 || code == ostra::kFeatureManagerErrParam, "unknown return code");
  if (code != 0) {
    CheckNoManagerLeft();
  } else {
    ostra::IFeatureManager& manager = *ostra::GetFeatureManager();
    Check(Impl(&manager).no_configuration() == fuzzCase.document.empty(),
          "no-configuration flag does not match the stream");
    for (const std::string& operation : fuzzCase.operations) RunOperation(manager, operation);
  }
  ostra::DeinitFeatureManager();
  return 0;
}
