// The faults that the lenient reader lets through although they leave it
// with a tree other than the one the document appears to have, found in the
// reader's own walk of the text (config/document_scanner.h). A host that
// wants such a document refused asks for strict loading; `ostra-features
// check` reports the same faults under the same rule names as warnings.

#ifndef OSTRA_SRC_CONFIG_STRICT_READING_H_
#define OSTRA_SRC_CONFIG_STRICT_READING_H_

#include <cstddef>
#include <string>

namespace ostra {

// A fault that strict loading refuses: the rule it breaks, with the one
// sentence that says what the rule is about, as the tool lists it.
struct StrictRule {
  const char* id;
  const char* summary;
};

namespace strict_rules {
extern const StrictRule kEndTagMismatch;
extern const StrictRule kUnexpandedEntity;
extern const StrictRule kRepeatedAttribute;
extern const StrictRule kIgnoredTopLevel;
}  // namespace strict_rules

// The first fault in the NUL-terminated document `text`: the rule it breaks
// and the byte offset where it stands. `rule` is null for a document without
// any; the scan stops where the reader would reject the document, so the
// reader's own verdict on what follows still comes first.
struct StrictFault {
  const StrictRule* rule = nullptr;
  std::size_t offset = 0;
};
StrictFault FindStrictFault(const std::string& text);

// Throws the rejection (config/document_position.h) for the first fault of
// `text`, naming `fileName` (empty for memory), when there is one.
void RejectStrictFaults(const std::string& text, const std::string& fileName);

}  // namespace ostra

#endif  // OSTRA_SRC_CONFIG_STRICT_READING_H_
