/*
 * Reports each named entity reference that the library's reader leaves unexpanded. EntityFindings
 * runs the library's scan over the text with a ReferenceListener, which gathers findings in the
 * order the scan meets them, and then takes them out. Whether the DTD declares the name changes
 * the wording, not whether it is reported.
 */
#include "check/entity_uses.h"

#include "cli/text_output.h"
#include "config/document_scanner.h"

namespace ostra_features {
namespace {

class ReferenceListener final : public ostra::DocumentScanListener {
 public:
  ReferenceListener(const std::string& text, const std::set<std::string>& declared)
      : text_(text), declared_(declared), positions_(text) {}

  bool OnElementStart(std::size_t, std::size_t, int) override { return true; }
  bool OnElementEnd(std::size_t, std::size_t, int) override { return true; }
  bool OnNumericReference(const ostra::NumericReference&) override { return true; }
  bool OnNamedReference(std::size_t offset, std::size_t length) override {
    // The span covers '&' and ';', so "&foo;" with length 5 gives the 3 bytes "foo".
    const std::string name = text_.substr(offset + 1, length - 2);
    if (ostra::IsExpandedNamedReference(name.data(), name.size())) return true;
    const std::string written = "'" + ShowName(text_.substr(offset, length)) + "'";
    const std::string where =
        declared_.count(name) != 0
            ? " is declared in the document's DTD, but the library's reader does not expand it"
            : " is declared nowhere, so other XML tools refuse the document, and the library's "
              "reader keeps it as written";
    findings_.push_back(
        {positions_.At(offset), rules::kUnexpandedEntity, "",
         "the entity reference " + written + where + ": a host reads the text " + written});
    return true;
  }

  // Moves the findings out, so call it once, after the scan.
  std::vector<Finding> Take() { return std::move(findings_); }

 private:
  // Both are references, so the caller's text and set must outlive the listener.
  const std::string& text_;
  const std::set<std::string>& declared_;
  PositionCounter positions_;
  std::vector<Finding> findings_;
};

}  // namespace

std::vector<Finding> EntityFindings(const std::string& text,
                                    const std::set<std::string>& declared) {
  // Every reference starts with '&', so a text without one needs no scan.
  if (text.find('&') == std::string::npos) return {};
  ReferenceListener listener(text, declared);
  ostra::ScanDocument(text.c_str(), listener);
  return listener.Take();
}

}  // namespace ostra_features
