// check --fix: the mechanical repairs of findings, made on the document's
// bytes, every other byte (line endings, byte-order mark, comments) kept.

#ifndef OSTRA_TOOLS_OSTRA_FEATURES_CHECK_FIXES_H_
#define OSTRA_TOOLS_OSTRA_FEATURES_CHECK_FIXES_H_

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

// What tells one state of a file from another.
struct FileIdentity {
  unsigned long long device = 0;
  unsigned long long inode = 0;
  unsigned long long size = 0;
  long long modifiedSeconds = 0;
  long long modifiedNanoseconds = 0;
};

// A file that check --fix may rewrite, opened once: its bytes are read
// through the one descriptor, and the file is replaced only if its name
// still names that same file, unchanged since it was read (device, inode,
// size, modification time), so that an edit made meanwhile is never lost
// and a name re-pointed meanwhile is never written through.
class FixableFile {
 public:
  // Opens `path` and reads it whole. A symbolic link is not opened for
  // writing unless `followLinks` is set, and then only when the file it
  // names lies inside the link's repository (the nearest folder above it
  // holding .git) or, outside any repository, inside the working
  // directory; the link is resolved here, once. Throws InputError when the
  // file cannot be read; a file that may be read but not replaced opens,
  // and Replace says why.
  static FixableFile Open(const std::string& path, bool followLinks);

  FixableFile(FixableFile&& other) noexcept;
  FixableFile& operator=(FixableFile&& other) noexcept;
  FixableFile(const FixableFile&) = delete;
  FixableFile& operator=(const FixableFile&) = delete;
  ~FixableFile();

  const std::string& text() const { return text_; }

  // Replaces the file with `text` atomically: a new file created beside it
  // under a fresh random name (exclusively, so nothing planted in the
  // folder is written through), given the file's owner, group and mode,
  // flushed to disk, then renamed over it. Refuses a link (see Open), a
  // file that is not regular, one with more than one hard link (the other
  // names would keep the old text), one whose owner may not write it, one
  // whose owner and group the new file cannot keep, and one changed since
  // it was read. Throws InputError with the reason; on failure the file is
  // left as it is and no temporary file remains.
  void Replace(const std::string& text);

 private:
  FixableFile() = default;

  std::string path_;     // as given, for messages
  std::string refusal_;  // why the file may be read but not replaced
  int folder_ = -1;      // the folder holding the file
  std::string name_;     // the file's name in that folder
  int descriptor_ = -1;  // the file, as read
  FileIdentity read_;
  std::string text_;

  // The file's state now, or the reason it cannot be told.
  std::string CheckUnchanged() const;
};

}  // namespace ostra_features

#endif  // OSTRA_TOOLS_OSTRA_FEATURES_CHECK_FIXES_H_
