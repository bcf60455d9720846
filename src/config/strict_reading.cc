/*
 * Checks a document for faults by running the document scanner over it with a listener that judges
 * each tag, attribute and reference as it is reported. A callback that finds a fault records its
 * rule and offset and returns false, so the first fault is the one kept. One entry point returns
 * that record, and the other turns it into an exception. The names the listener collects are views
 * into the scanned text, which must therefore stay alive and unchanged during the scan.
 */
#include "config/strict_reading.h"

#include <cstring>
#include <string_view>
#include <vector>

#include "config/document_position.h"
#include "config/document_scanner.h"

namespace ostra {

namespace strict_rules {
const StrictRule kEndTagMismatch = {"end-tag-mismatch",
                                    "An end tag names another element than the one it closes."};
const StrictRule kUnexpandedEntity = {
    "unexpanded-entity",
    "An entity reference the library's reader keeps as written, so a host reads it as text."};
const StrictRule kRepeatedAttribute = {
    "repeated-attribute", "An attribute is given more than once; only the last one counts."};
const StrictRule kIgnoredTopLevel = {
    "ignored-top-level", "A top-level element beside the first Features element is ignored."};
}  // namespace strict_rules

namespace {

// Follows the scan with the names of the open elements and of the current
// start tag's attributes, and stops at the first fault.
class StrictListener final : public DocumentScanListener {
 public:
  explicit StrictListener(const char* text) : text_(text) {}

  bool OnElementStart(std::size_t offset, std::size_t nameLength, int depth) override {
    if (depth == 1 && sawRoot_) return Fault(strict_rules::kIgnoredTopLevel, offset);
    sawRoot_ = true;
    // An end tag pops nothing, so names of closed elements are dropped here. In "<a><b></b><c>", c
    // starts at depth 2: the list is cut from a, b to a, then becomes a, c.
    open_.resize(static_cast<std::size_t>(depth - 1));
    open_.push_back(Name(offset + 1, nameLength));
    // Names repeat only within one start tag; the same attribute on the next element is no fault.
    attributes_.clear();
    return true;
  }

  bool OnElementEnd(std::size_t offset, std::size_t nameLength, int depth) override {
    const std::size_t level = static_cast<std::size_t>(depth - 1);
    // The name follows the two bytes of "</", hence offset + 2. The bound is tested first, so that
    // a level without a recorded name is never indexed.
    if (level < open_.size() && open_[level] != Name(offset + 2, nameLength)) {
      return Fault(strict_rules::kEndTagMismatch, offset);
    }
    return true;
  }

  bool OnAttribute(std::size_t offset, std::size_t nameLength) override {
    const std::string_view name = Name(offset, nameLength);
    for (const std::string_view seen : attributes_) {
      if (seen == name) return Fault(strict_rules::kRepeatedAttribute, offset);
    }
    attributes_.push_back(name);
    return true;
  }

  bool OnNumericReference(const NumericReference&) override { return true; }

  bool OnNamedReference(std::size_t offset, std::size_t length) override {
    // "&name;": the name lies between the '&' and the ';'.
    if (IsExpandedNamedReference(text_ + offset + 1, length - 2)) return true;
    return Fault(strict_rules::kUnexpandedEntity, offset);
  }

  const StrictFault& fault() const { return fault_; }

 private:
  std::string_view Name(std::size_t offset, std::size_t length) const {
    return std::string_view(text_ + offset, length);
  }

  bool Fault(const StrictRule& rule, std::size_t offset) {
    // The rules have static storage, so the pointer stays valid in the copy that outlives the
    // listener.
    fault_.rule = &rule;
    fault_.offset = offset;
    return false;
  }

  const char* const text_;
  bool sawRoot_ = false;
  std::vector<std::string_view> open_;
  std::vector<std::string_view> attributes_;
  StrictFault fault_;
};

}  // namespace

StrictFault FindStrictFault(const std::string& text) {
  StrictListener listener(text.c_str());
  ScanDocument(text.c_str(), listener);
  return listener.fault();
}

void RejectStrictFaults(const std::string& text, const std::string& fileName) {
  const StrictFault fault = FindStrictFault(text);
  if (fault.rule == nullptr) return;
  throw DocumentRejection(std::string(fault.rule->id) + ": " + fault.rule->summary, fileName, text,
                          fault.offset);
}

}  // namespace ostra
