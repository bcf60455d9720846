// check --fix: the mechanical repairs of findings, made on the document's
// bytes, every other byte (line endings, byte-order mark, comments) kept.

#ifndef OSTRA_TOOLS_OSTRA_FEATURES_FIXES_H_
#define OSTRA_TOOLS_OSTRA_FEATURES_FIXES_H_

#include <cstddef>
#include <string>
#include <vector>

#include "check/lint.h"

namespace ostra_features {

// Replace text[offset, offset + length) with `replacement`.
struct Edit {
  std::size_t offset = 0;
  std::size_t length = 0;
  std::string replacement;
};

// The edits that make `finding`'s fix on `text`; empty when it has none,
// or when the tag at its position does not read as the fix expects (the
// attribute is missing or given twice, the new name is taken already, the
// end tag names another element).
std::vector<Edit> EditsOf(const std::string& text, const Finding& finding);

struct FixedText {
  std::string text;
  // Indexes into the findings given, of those whose fix was made.
  std::vector<std::size_t> fixed;
  // The edits made, in order of offset into the text given.
  std::vector<Edit> edits;
};

// The offset in the text `edits` were made on of the byte at `offset` in
// the text they made; a byte an edit wrote maps to where that edit began.
std::size_t OffsetBefore(const std::vector<Edit>& edits, std::size_t offset);

// `text` with the fixes of `findings` made; a fix whose edits overlap
// another's is left out, so that no edit is a guess.
FixedText ApplyFixes(const std::string& text, const std::vector<Finding>& findings);

// A unified diff (3 lines of context) from `before` to `after`, which hold
// the same number of lines, as "--- a/NAME" and "+++ b/NAME".
std::string UnifiedDiff(const std::string& name, const std::string& before,
                        const std::string& after);

// Replaces the file at `path` with `text` atomically: written to a new
// temporary file of a random name beside the file (a symbolic link at
// `path` is followed, so the file it names is replaced and the link kept),
// given the file's permissions, flushed to disk, then renamed over it.
// Refuses a file with more than one hard link, since the new file would
// split them. Throws InputError with the reason; on failure the file is
// left as it was and no temporary file remains.
void ReplaceFile(const std::string& path, const std::string& text);

}  // namespace ostra_features

#endif  // OSTRA_TOOLS_OSTRA_FEATURES_FIXES_H_
