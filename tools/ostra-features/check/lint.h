// The checks behind `ostra-features check`: everything in a document that
// the library skips without a word, that can never take effect, or that
// other XML tools refuse.

#ifndef OSTRA_TOOLS_OSTRA_FEATURES_CHECK_LINT_H_
#define OSTRA_TOOLS_OSTRA_FEATURES_CHECK_LINT_H_

#include <string>
#include <vector>

#include "check/diagnostics.h"
#include "model/contexts_file.h"
#include "model/document.h"
#include "model/line_map.h"

namespace ostra_features {

// A mechanical repair of a finding, made on the start tag at the
// finding's position (whose offset the scan gave).
struct Fix {
  enum class Kind {
    kNone,
    kRenameAttribute,  // the attribute `from` of the tag becomes `to`
    kRenameElement,    // the tag's name `from`, and its end tag's, becomes `to`
    kSetEnabled,       // the tag's enabled value becomes `to`
    kCloseTag,         // the tag gets the '/' of an empty-element tag
  };
  Kind kind = Kind::kNone;
  std::string from;
  std::string to;
};

// One diagnostic: where, which rule, about which feature, and what.
struct Finding {
  Position position;  // {0, 0} when it concerns the document as a whole
  const char* rule = "";
  std::string path;  // the feature concerned, or its enclosing feature; empty at the top
  std::string message;
  Fix fix = {};  // kNone unless the repair is unambiguous
};

struct LintSettings {
  // The hosts the product ships, from a contexts file; null without one.
  const DeclaredContexts* contexts = nullptr;
};

// The findings of `document`, from what the loading walk reported in
// `records` (filled by a manager built from the document's own tree): the
// elements it read, their paths, which path repeats, every config entry
// with its result, and everything it passed over and why. The tool words
// them; it decides no placement or name of its own. With contexts, also checks every condition
// token against them and finds the features that are off in all of them.
std::vector<Finding> LintDocument(const Document& document, const LoadRecords& records,
                                  const LintSettings& settings);

// The end tags of `text` that name another element than the one they
// close, which the library's reader lets pass.
std::vector<Finding> EndTagFindings(const std::vector<TagMismatch>& mismatches);

// True when an "enabled" value is not "1" but reads like a yes to a person:
// "true", "yes", "on", " 1", "01" and the like.
bool LooksTrue(const std::string& enabledValue);

}  // namespace ostra_features

#endif  // OSTRA_TOOLS_OSTRA_FEATURES_CHECK_LINT_H_
