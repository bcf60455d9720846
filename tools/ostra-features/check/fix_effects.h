// Whether a fix of check --fix says what it does: what the strict parser
// and the library's reader make of the text before and after it, and which
// answers it changes for which hosts, from the library's own loads.

#ifndef OSTRA_TOOLS_OSTRA_FEATURES_CHECK_FIX_EFFECTS_H_
#define OSTRA_TOOLS_OSTRA_FEATURES_CHECK_FIX_EFFECTS_H_

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "model/contexts_file.h"
#include "model/document.h"
#include "model/shared_loads.h"

namespace ostra_features {

// A text as the fixes are weighed against it: read once by the strict
// parser, scanned for mismatched end tags, and read by the library.
class FixedState {
 public:
  FixedState(std::string text, const std::string& source);

  const std::string& text() const { return text_; }
  // Null when the library's reader rejects the text.
  const Document* document() const { return document_.get(); }
  const std::string& rejection() const { return rejection_; }
  const std::vector<std::string>& strictErrors() const { return strictErrors_; }
  std::size_t endTagMismatches() const { return endTagMismatches_; }
  // The texts of the condition lists the library evaluates.
  const ConditionTexts& conditions() const { return conditions_; }

 private:
  std::string text_;
  std::unique_ptr<Document> document_;
  std::string rejection_;
  std::vector<std::string> strictErrors_;
  std::size_t endTagMismatches_ = 0;
  ConditionTexts conditions_;
};

// What one fix does, from `before` to `after`.
struct FixEffect {
  // Why it may not be made at all: the text would be refused, or read
  // otherwise than the fix says. Empty when it may.
  std::string refusal;
  // The answers it changes, one line each ("Pen: off → on for every host");
  // empty for a fix that keeps every answer, which is safe.
  std::vector<std::string> changes;
};

// The most kinds of host the answers are compared in without declared
// hosts; a document whose conditions tell more apart needs --contexts.
// Each fix weighed costs two loads of the document for each kind, so the
// bound keeps a fix of a large document to seconds, not hours.
constexpr std::size_t kMostKindsOfHost = 1024;

// The effect of the fix that made `after` of `before`. `closesTag` says
// that it adds the '/' of an empty-element tag, which is inferred from how
// end tags pair up and so is made only when the document then loads and
// pairs more of them. The answers are compared in the `declared` hosts,
// or, when null, in one host of each kind the two texts tell apart.
FixEffect EffectOfFix(const FixedState& before, const FixedState& after, bool closesTag,
                      const DeclaredContexts* declared);

}  // namespace ostra_features

#endif  // OSTRA_TOOLS_OSTRA_FEATURES_CHECK_FIX_EFFECTS_H_
