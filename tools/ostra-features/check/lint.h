// The checks behind `ostra-features check`: everything in a document that
// the library skips without a word, that can never take effect, or that
// other XML tools refuse.

#ifndef OSTRA_TOOLS_OSTRA_FEATURES_LINT_H_
#define OSTRA_TOOLS_OSTRA_FEATURES_LINT_H_

#include <ostream>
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

// The candidate nearest to `name` by edit distance (letter case aside,
// adjacent letters swapped counting one), when it is near enough to be
// what was meant; empty otherwise, and for `name` itself.
std::string NearestName(const std::string& name, const std::vector<std::string>& candidates);

// True when NearestName's pick is the only candidate at its distance, so
// that replacing `name` with it is no guess between two.
bool NearestIsUnique(const std::string& name, const std::vector<std::string>& candidates);

// The declared paths nearest to `path`, which no context declares: those
// that differ from it only in letter case, else NearestName's pick. Empty
// when `path` is declared or nothing is near.
std::vector<std::string> NearestDeclaredPaths(const std::string& path,
                                              const std::vector<std::string>& declared);

// For each of paths[first...] that nothing declares but that is near a
// declared path, a line on `notes` naming it, for query, whose standard
// output stays the answers alone.
void NoteNearestDeclaredPaths(const std::vector<std::string>& declared,
                              const std::vector<std::string>& paths, std::size_t first,
                              std::ostream& notes);

}  // namespace ostra_features

#endif  // OSTRA_TOOLS_OSTRA_FEATURES_LINT_H_
