// Feeds arbitrary bytes to what `ostra-features check`, `eval` and `explain`
// do with a document: the tag scan and the strict parser (which also run on
// documents the reader rejects), the reader, the observed loading walk, the
// linter with declared contexts, the answers and the output escaping.
//
// Besides the sanitizers' own checks it aborts when a finding names a rule
// that does not exist or has a column without a line, when a name or
// message escaped for JSON or for a table still holds a control character,
// or when the answers of the walk the tool observes differ from the
// manager's.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "check/lint.h"
#include "check/well_formed.h"
#include "cli/text_output.h"
#include "model/document.h"
#include "model/host_session.h"
#include "state/feature_manager_impl.h"

namespace {

using ostra_features::Finding;

void Require(bool condition) {
  if (!condition) std::abort();
}

bool HoldsControlCharacter(const std::string& text) {
  for (const char c : text) {
    if (static_cast<unsigned char>(c) < 0x20) return true;
  }
  return false;
}

void CheckFindings(const std::vector<Finding>& findings) {
  for (const Finding& finding : findings) {
    Require(ostra_features::FindRule(finding.rule) != nullptr);
    Require(finding.position.column == 0 || finding.position.line != 0);
    Require(!HoldsControlCharacter(ostra_features::JsonString(finding.message)));
    Require(!HoldsControlCharacter(ostra_features::JsonString(finding.path)));
  }
}

void CheckAcceptedDocument(const ostra_features::Document& document) {
  const ostra_features::HostContext context{"win64", "en_US", "pro", 0};
  ostra_features::LoadRecords records;
  const auto manager = document.BuildManager(context, &records);
  ostra_features::DeclaredContexts declared;
  declared.platforms = {"win64", "mac64"};
  declared.languages = {"en_US"};
  ostra_features::LintSettings settings;
  settings.contexts = &declared;
  CheckFindings(ostra_features::LintDocument(document, records, settings));
  CheckFindings(ostra_features::EndTagFindings(document.lines().mismatches()));

  const ostra_features::HostSession host(document, context);
  for (const std::string& path : host.declaredPaths()) {
    Require(host.IsEnabled(path) == manager->IsFeatureEnabled(path));
    Require(!HoldsControlCharacter(ostra_features::ShowName(path)));
    Require(!HoldsControlCharacter(ostra_features::FormatProperties(host.Properties(path))));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  CheckFindings(ostra_features::EndTagFindings(ostra_features::ScanTags(text).mismatches));
  CheckFindings(ostra_features::WellFormednessFindings(text));
  try {
    const auto document = ostra_features::Document::FromText(std::move(text), "fuzz.xml");
    CheckAcceptedDocument(*document);
  } catch (const ostra_features::DocumentRejected&) {
    // The reader's verdict; nothing more to check.
  }
  return 0;
}
