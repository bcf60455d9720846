/*
 * Weighs one fix by setting the text before it against the text after it. Each text first becomes
 * a FixedState, which holds the strict parser's messages, the count of mismatched end tags and
 * either the loaded document or the reason it was rejected. EffectOfFix puts the two states
 * through its refusal checks, and compares answers host by host only when both have a document. A
 * refusal leaves the list of changes empty.
 */
#include "check/fix_effects.h"

#include <algorithm>

#include "check/well_formed.h"
#include "cli/text_output.h"
#include "compare/comparison.h"
#include "model/line_map.h"

namespace ostra_features {

// `text` is moved from here, so the body reads `text_` only.
FixedState::FixedState(std::string text, const std::string& source) : text_(std::move(text)) {
  for (const Finding& finding : ReadStrictly(text_).findings) {
    strictErrors_.push_back(finding.message);
  }
  endTagMismatches_ = ScanTags(text_).mismatches.size();
  try {
    // A rejection throws before the assignment, so document_ stays null and conditions_ empty.
    document_ = Document::FromText(text_, source);
    conditions_ = ConditionTextsOf(*document_);
  } catch (const DocumentRejected& rejected) {
    rejection_ = rejected.message;
  }
}

namespace {

// The first error of `after` that `before` does not have as often; empty
// when there is none.
std::string NewError(const std::vector<std::string>& before,
                     const std::vector<std::string>& after) {
  // A copy, so that each match uses up one entry: with {A} before and {A, A} after, the second A
  // is returned as new.
  std::vector<std::string> left = before;
  for (const std::string& error : after) {
    const auto found = std::find(left.begin(), left.end(), error);
    if (found == left.end()) return error;
    left.erase(found);
  }
  return "";
}

// Each answer that differs between the two documents, in words.
std::vector<std::string> ChangedAnswers(const Document& before, const Document& after,
                                        const std::vector<HostContext>& contexts, bool everyKind) {
  std::vector<std::string> lines;
  for (const FeatureChange& change : CompareDocuments(before, after, contexts).changes) {
    // A path declared or dropped whose answers stay the same changes
    // nothing a host sees.
    if (change.before == change.after) continue;
    // Declared hosts are summarized even when all of them change, since they need not cover every
    // kind.
    const std::string where = everyKind && change.contexts.size() == contexts.size()
                                  ? "for every host"
                                  : SummarizeContexts(contexts, change.contexts);
    lines.push_back(ShowName(change.path) + ": " + DescribeChange(change) + " " + where);
  }
  return lines;
}

}  // namespace

FixEffect EffectOfFix(const FixedState& before, const FixedState& after, bool closesTag,
                      const DeclaredContexts* declared) {
  FixEffect effect;
  const std::string error = NewError(before.strictErrors(), after.strictErrors());
  if (!error.empty()) {
    effect.refusal = "the fixed text would not be well-formed XML: " + error;
    return effect;
  }
  if (before.document() != nullptr && after.document() == nullptr) {
    effect.refusal = "the library's reader would reject the fixed text: " + after.rejection();
    return effect;
  }
  // The count must fall: from 2 mismatches, 1 passes and 2 is refused.
  if (closesTag &&
      (after.document() == nullptr || after.endTagMismatches() >= before.endTagMismatches())) {
    effect.refusal =
        "the '/' is inferred from how the end tags pair up, and here it would not pair them "
        "better: other structure is broken";
    return effect;
  }
  if (after.document() == nullptr) return effect;  // rejected before and after
  if (before.document() == nullptr) {
    effect.changes.push_back(
        "what hosts get: the library's reader rejects the document as it is, so hosts get no "
        "configuration; fixed, they get its features");
    return effect;
  }
  std::vector<HostContext> contexts;
  if (declared != nullptr) {
    contexts = CombinationsOf(*declared);
  } else {
    // Conditions of both texts, so that one found on only one side still tells hosts apart.
    ConditionTexts both = before.conditions();
    both.Add(after.conditions());
    contexts = KindsOfHost(both, kMostKindsOfHost);
    // Without this, comparing in no hosts would look like a fix that changes nothing.
    if (contexts.empty()) {
      effect.refusal = "the document's conditions tell more than " +
                       std::to_string(kMostKindsOfHost) +
                       " kinds of host apart, too many to compare answers in; name the hosts "
                       "with --contexts";
      return effect;
    }
  }
  effect.changes =
      ChangedAnswers(*before.document(), *after.document(), contexts, declared == nullptr);
  return effect;
}

}  // namespace ostra_features
