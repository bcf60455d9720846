#include "check/fixes.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <random>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "cli/input.h"
#include "cli/text_output.h"
#include "config/document_scanner.h"

namespace ostra_features {
namespace {

namespace fs = std::filesystem;

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

struct TagAttribute {
  std::size_t nameOffset;
  std::string name;
  std::size_t valueOffset;
  std::size_t valueLength;
};

// A start tag read from its '<': its name, its attributes, where its '>'
// is and whether a '/' comes before it. `valid` is false when the text
// there is no start tag as the fix expects.
struct StartTagText {
  bool valid = false;
  std::size_t nameOffset = 0;
  std::string name;
  std::vector<TagAttribute> attributes;
  std::size_t closeOffset = 0;  // of the '>'
  bool selfClosing = false;
};

StartTagText ReadStartTag(const std::string& text, std::size_t offset) {
  StartTagText tag;
  if (offset >= text.size() || text[offset] != '<') return tag;
  std::size_t p = offset + 1;
  tag.nameOffset = p;
  while (p < text.size() && !IsBlank(text[p]) && text[p] != '>' && text[p] != '/') ++p;
  tag.name = text.substr(tag.nameOffset, p - tag.nameOffset);
  for (;;) {
    while (p < text.size() && IsBlank(text[p])) ++p;
    if (p >= text.size()) return tag;
    if (text[p] == '>' || (text[p] == '/' && p + 1 < text.size() && text[p + 1] == '>')) break;
    TagAttribute attribute;
    attribute.nameOffset = p;
    while (p < text.size() && !IsBlank(text[p]) && text[p] != '=') ++p;
    attribute.name = text.substr(attribute.nameOffset, p - attribute.nameOffset);
    while (p < text.size() && IsBlank(text[p])) ++p;
    if (p >= text.size() || text[p] != '=') return tag;
    ++p;
    while (p < text.size() && IsBlank(text[p])) ++p;
    if (p >= text.size() || (text[p] != '"' && text[p] != '\'')) return tag;
    const std::size_t close = text.find(text[p], p + 1);
    if (close == std::string::npos) return tag;
    attribute.valueOffset = p + 1;
    attribute.valueLength = close - p - 1;
    tag.attributes.push_back(std::move(attribute));
    p = close + 1;
  }
  tag.selfClosing = text[p] == '/';
  tag.closeOffset = tag.selfClosing ? p + 1 : p;
  tag.valid = true;
  return tag;
}

std::vector<const TagAttribute*> AttributesNamed(const StartTagText& tag, const std::string& name) {
  std::vector<const TagAttribute*> found;
  for (const TagAttribute& attribute : tag.attributes) {
    if (attribute.name == name) found.push_back(&attribute);
  }
  return found;
}

// Finds, with the library's own scan, the end tag of the element whose
// start tag is at `start`.
class EndTagFinder final : public ostra::DocumentScanListener {
 public:
  explicit EndTagFinder(std::size_t start) : start_(start) {}
  bool OnElementStart(std::size_t offset, std::size_t, int depth) override {
    if (offset == start_) depth_ = depth;
    return true;
  }
  bool OnElementEnd(std::size_t offset, std::size_t nameLength, int depth) override {
    if (depth_ == 0 || depth != depth_) return true;
    endOffset_ = offset;
    endNameLength_ = nameLength;
    return false;
  }
  bool OnNumericReference(const ostra::NumericReference&) override { return true; }

  std::size_t endOffset() const { return endOffset_; }
  std::size_t endNameLength() const { return endNameLength_; }

 private:
  std::size_t start_;
  int depth_ = 0;
  std::size_t endOffset_ = Position::kNoOffset;
  std::size_t endNameLength_ = 0;
};

std::vector<std::string> LinesWithBreaks(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t begin = 0;
  while (begin < text.size()) {
    std::size_t end = text.find('\n', begin);
    end = end == std::string::npos ? text.size() : end + 1;
    lines.push_back(text.substr(begin, end - begin));
    begin = end;
  }
  return lines;
}

// A line of the document as a diff shows it. The lines are the document's
// own, which a pull request may have written to act on a terminal or a CI
// log, so each is inert; only its tabs and the CR of a CRLF line end stay
// as they are, which indent and end lines and do nothing else.
std::string ShownLine(const std::string& line) {
  std::string shown;
  std::size_t start = 0;
  const std::size_t end = !line.empty() && line.back() == '\r' ? line.size() - 1 : line.size();
  while (start <= end) {
    const std::size_t tab = std::min(line.find('\t', start), end);
    shown += Inert(line.substr(start, tab - start));
    if (tab < end) shown += '\t';
    start = tab + 1;
  }
  return shown + line.substr(end);
}

std::string DiffLine(char mark, const std::string& line) {
  std::string shown = line;
  if (!shown.empty() && shown.back() == '\n') shown.pop_back();
  std::string out = mark + ShownLine(shown) + "\n";
  if (line.empty() || line.back() != '\n') out += "\\ No newline at end of file\n";
  return out;
}

}  // namespace

std::vector<Edit> EditsOf(const std::string& text, const Finding& finding) {
  const Fix& fix = finding.fix;
  if (fix.kind == Fix::Kind::kNone || finding.position.offset == Position::kNoOffset) return {};
  const StartTagText tag = ReadStartTag(text, finding.position.offset);
  if (!tag.valid) return {};
  switch (fix.kind) {
    case Fix::Kind::kRenameAttribute: {
      const auto from = AttributesNamed(tag, fix.from);
      if (from.size() != 1 || !AttributesNamed(tag, fix.to).empty()) return {};
      return {{from.front()->nameOffset, fix.from.size(), fix.to}};
    }
    case Fix::Kind::kSetEnabled: {
      const auto enabled = AttributesNamed(tag, "enabled");
      if (enabled.empty()) return {};
      const TagAttribute& read = *enabled.back();
      if (text.compare(read.valueOffset, read.valueLength, fix.from) != 0) return {};
      return {{read.valueOffset, read.valueLength, fix.to}};
    }
    case Fix::Kind::kRenameElement: {
      if (tag.name != fix.from) return {};
      std::vector<Edit> edits{{tag.nameOffset, fix.from.size(), fix.to}};
      if (tag.selfClosing) return edits;
      EndTagFinder finder(finding.position.offset);
      ostra::ScanDocument(text.c_str(), finder);
      if (finder.endOffset() == Position::kNoOffset ||
          text.compare(finder.endOffset() + 2, finder.endNameLength(), fix.from) != 0 ||
          finder.endNameLength() != fix.from.size()) {
        return {};
      }
      edits.push_back({finder.endOffset() + 2, fix.from.size(), fix.to});
      return edits;
    }
    case Fix::Kind::kCloseTag:
      if (tag.selfClosing || tag.name != fix.from) return {};
      return {{tag.closeOffset, 0, "/"}};
    case Fix::Kind::kNone:
      break;
  }
  return {};
}

FixedText ApplyFixes(const std::string& text, const std::vector<Finding>& findings) {
  struct Planned {
    std::size_t finding;
    Edit edit;
  };
  std::vector<Planned> planned;
  for (std::size_t i = 0; i < findings.size(); ++i) {
    for (Edit& edit : EditsOf(text, findings[i])) planned.push_back({i, std::move(edit)});
  }
  std::stable_sort(planned.begin(), planned.end(), [](const Planned& a, const Planned& b) {
    return a.edit.offset < b.edit.offset;
  });
  // A finding whose edit touches another finding's is not fixed at all.
  std::vector<bool> dropped(findings.size(), false);
  for (std::size_t i = 1; i < planned.size(); ++i) {
    const Planned& before = planned[i - 1];
    const Planned& after = planned[i];
    if (before.finding != after.finding &&
        after.edit.offset < before.edit.offset + std::max<std::size_t>(before.edit.length, 1)) {
      dropped[before.finding] = true;
      dropped[after.finding] = true;
    }
  }
  FixedText result;
  std::size_t copied = 0;
  for (const Planned& step : planned) {
    if (dropped[step.finding]) continue;
    result.text.append(text, copied, step.edit.offset - copied);
    result.text += step.edit.replacement;
    copied = step.edit.offset + step.edit.length;
    result.edits.push_back(step.edit);
    if (std::find(result.fixed.begin(), result.fixed.end(), step.finding) == result.fixed.end()) {
      result.fixed.push_back(step.finding);
    }
  }
  result.text.append(text, copied, std::string::npos);
  std::sort(result.fixed.begin(), result.fixed.end());
  return result;
}

std::size_t OffsetBefore(const std::vector<Edit>& edits, std::size_t offset) {
  // How far the text made runs ahead of the text given, up to an edit.
  std::ptrdiff_t shift = 0;
  for (const Edit& edit : edits) {
    const std::size_t start = edit.offset + shift;
    if (offset < start) break;
    if (offset < start + edit.replacement.size()) return edit.offset;
    shift += static_cast<std::ptrdiff_t>(edit.replacement.size()) -
             static_cast<std::ptrdiff_t>(edit.length);
  }
  return offset - shift;
}

std::string UnifiedDiff(const std::string& name, const std::string& before,
                        const std::string& after) {
  const std::vector<std::string> a = LinesWithBreaks(before);
  const std::vector<std::string> b = LinesWithBreaks(after);
  if (a.size() != b.size()) return "";
  constexpr std::size_t kContext = 3;
  std::vector<std::size_t> changed;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a[i] != b[i]) changed.push_back(i);
  }
  if (changed.empty()) return "";
  std::string diff = "--- a/" + ShowName(name) + "\n+++ b/" + ShowName(name) + "\n";
  std::size_t next = 0;
  while (next < changed.size()) {
    // One hunk: changes whose contexts touch.
    std::size_t last = next;
    while (last + 1 < changed.size() && changed[last + 1] <= changed[last] + 2 * kContext + 1) {
      ++last;
    }
    const std::size_t begin = changed[next] >= kContext ? changed[next] - kContext : 0;
    const std::size_t end = std::min(a.size(), changed[last] + kContext + 1);
    diff += "@@ -" + std::to_string(begin + 1) + "," + std::to_string(end - begin) + " +" +
            std::to_string(begin + 1) + "," + std::to_string(end - begin) + " @@\n";
    for (std::size_t i = begin; i < end; ++i) {
      if (a[i] == b[i]) {
        diff += DiffLine(' ', a[i]);
      } else {
        diff += DiffLine('-', a[i]);
      }
      if (a[i] != b[i]) diff += DiffLine('+', b[i]);
    }
    next = last + 1;
  }
  return diff;
}

// The tool is built for POSIX systems only: the file is reached through a
// descriptor of its folder, opened once, so that renaming a folder or
// re-pointing a link during the run cannot redirect the write, and the
// temporary file is made with O_CREAT|O_EXCL under a name nobody can plant
// in advance, so that a symbolic link left in the folder (say, committed
// beside the configuration) is never written through.
namespace {

const char kLinkRefused[] =
    "is a symbolic link; --fix does not write through links and leaves it unchanged "
    "(--fix-follow-links fixes the file a link names inside its repository or the working "
    "directory)";
const char kLeftAsItIs[] = "; --fix leaves it unchanged";

std::string ModeText(mode_t mode) {
  char text[8];
  std::snprintf(text, sizeof text, "%04o", static_cast<unsigned>(mode & 07777));
  return text;
}

// The repository a path in `folder` belongs to (the nearest folder at or
// above it holding .git), or the working directory outside any.
fs::path TreeOf(const fs::path& folder) {
  std::error_code error;
  for (fs::path at = folder;; at = at.parent_path()) {
    if (fs::exists(at / ".git", error)) return at;
    if (at.parent_path() == at || !at.has_relative_path()) break;
  }
  return fs::current_path(error);
}

// Whether `path` is `folder` or lies under it; both canonical.
bool IsInside(const fs::path& path, const fs::path& folder) {
  auto part = path.begin();
  for (const fs::path& step : folder) {
    if (step.empty()) continue;  // the end of a folder written with a '/'
    if (part == path.end() || *part != step) return false;
    ++part;
  }
  return true;
}

// Reads what is left of the open file `descriptor`; the error number of a
// failed read, or 0.
int ReadRest(int descriptor, std::string& text) {
  char chunk[65536];
  for (;;) {
    const ssize_t got = ::read(descriptor, chunk, sizeof chunk);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return errno;
    if (got == 0) return 0;
    text.append(chunk, static_cast<std::size_t>(got));
  }
}

// A name for the temporary file beside `name` that nobody can guess.
std::string TemporaryName(const std::string& name) {
  static const char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  static std::random_device source;
  std::uniform_int_distribution<std::size_t> pick(0, sizeof kLetters - 2);
  std::string temporary = name + ".fix-";
  for (int i = 0; i < 16; ++i) temporary += kLetters[pick(source)];
  return temporary;
}

void CloseIfOpen(int& descriptor) {
  if (descriptor >= 0) ::close(descriptor);
  descriptor = -1;
}

}  // namespace

namespace {

FileIdentity IdentityOf(const struct stat& status) {
  FileIdentity identity;
  identity.device = static_cast<unsigned long long>(status.st_dev);
  identity.inode = static_cast<unsigned long long>(status.st_ino);
  identity.size = static_cast<unsigned long long>(status.st_size);
  identity.modifiedSeconds = static_cast<long long>(status.st_mtim.tv_sec);
  identity.modifiedNanoseconds = static_cast<long long>(status.st_mtim.tv_nsec);
  return identity;
}

bool SameState(const FileIdentity& a, const FileIdentity& b) {
  return a.device == b.device && a.inode == b.inode && a.size == b.size &&
         a.modifiedSeconds == b.modifiedSeconds && a.modifiedNanoseconds == b.modifiedNanoseconds;
}

}  // namespace

FixableFile FixableFile::Open(const std::string& path, bool followLinks) {
  FixableFile file;
  file.path_ = path;
  fs::path target = path;
  struct stat link {};
  if (::lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) {
    std::error_code error;
    const fs::path resolved = fs::canonical(target, error);
    if (error) throw InputError{path, error.message()};
    const fs::path tree =
        fs::canonical(TreeOf(fs::canonical(fs::absolute(target).parent_path(), error)), error);
    if (!followLinks) {
      file.refusal_ = kLinkRefused;
    } else if (error || !IsInside(resolved, tree)) {
      file.refusal_ =
          "is a symbolic link to " + resolved.string() + ", outside " + tree.string() + kLeftAsItIs;
    } else {
      target = resolved;  // resolved once: a link re-pointed later is not followed
    }
  }
  const int flags = O_RDONLY | O_CLOEXEC | O_NONBLOCK;
  if (file.refusal_.empty()) {
    const fs::path folder = target.parent_path().empty() ? fs::path(".") : target.parent_path();
    file.folder_ = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (file.folder_ < 0) throw InputError{path, SystemReason(errno)};
    file.name_ = target.filename().string();
    file.descriptor_ = ::openat(file.folder_, file.name_.c_str(), flags | O_NOFOLLOW);
    // A link made here since it was looked at.
    if (file.descriptor_ < 0 && errno == ELOOP) file.refusal_ = kLinkRefused;
  }
  if (!file.refusal_.empty()) {
    // Read through the link, never written: the check goes on as for any
    // file, and only the fix is refused.
    CloseIfOpen(file.folder_);
    file.descriptor_ = ::open(path.c_str(), flags);
  }
  if (file.descriptor_ < 0) throw InputError{path, SystemReason(errno)};
  // Opened without waiting, so that a FIFO does not block the open; read
  // as any input is.
  ::fcntl(file.descriptor_, F_SETFL, ::fcntl(file.descriptor_, F_GETFL) & ~O_NONBLOCK);
  struct stat status {};
  if (::fstat(file.descriptor_, &status) != 0) throw InputError{path, SystemReason(errno)};
  file.read_ = IdentityOf(status);
  const int error = ReadRest(file.descriptor_, file.text_);
  if (error != 0) throw InputError{path, SystemReason(error)};
  return file;
}

FixableFile::FixableFile(FixableFile&& other) noexcept { *this = std::move(other); }

FixableFile& FixableFile::operator=(FixableFile&& other) noexcept {
  if (this == &other) return *this;
  CloseIfOpen(folder_);
  CloseIfOpen(descriptor_);
  path_ = std::move(other.path_);
  refusal_ = std::move(other.refusal_);
  folder_ = other.folder_;
  name_ = std::move(other.name_);
  descriptor_ = other.descriptor_;
  read_ = other.read_;
  text_ = std::move(other.text_);
  other.folder_ = -1;
  other.descriptor_ = -1;
  return *this;
}

FixableFile::~FixableFile() {
  CloseIfOpen(folder_);
  CloseIfOpen(descriptor_);
}

std::string FixableFile::CheckUnchanged() const {
  struct stat named {};
  if (::fstatat(folder_, name_.c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0) {
    return "was removed while it was checked" + std::string(kLeftAsItIs);
  }
  const FileIdentity now = IdentityOf(named);
  if (now.device != read_.device || now.inode != read_.inode) {
    return "was replaced by another file while it was checked; --fix leaves it as it is now";
  }
  // Size and time tell most edits; the bytes themselves tell those that
  // keep the size within the clock's step.
  std::string bytes;
  const bool sameBytes =
      ::lseek(descriptor_, 0, SEEK_SET) == 0 && ReadRest(descriptor_, bytes) == 0 && bytes == text_;
  if (!SameState(now, read_) || !sameBytes) {
    return "changed while it was checked; --fix leaves it as it is now, so that the change is "
           "not lost";
  }
  return "";
}

void FixableFile::Replace(const std::string& text) {
  if (!refusal_.empty()) throw InputError{path_, refusal_};
  struct stat original {};
  if (::fstat(descriptor_, &original) != 0) throw InputError{path_, SystemReason(errno)};
  if (!S_ISREG(original.st_mode)) {
    throw InputError{path_, "is not a regular file" + std::string(kLeftAsItIs)};
  }
  // A new file in place of one with other hard links would leave them
  // holding the old text, unnoticed; better to say so and write nothing.
  if (original.st_nlink > 1) {
    throw InputError{path_, "has " + std::to_string(original.st_nlink) +
                                " hard links; --fix writes a new file and would split them, "
                                "so it leaves the file unchanged"};
  }
  // The mode bits, not access(): run as root, the tool may write anything,
  // and a file its owner made read-only is still not to be rewritten.
  if ((original.st_mode & S_IWUSR) == 0) {
    throw InputError{path_, "is read-only (mode " + ModeText(original.st_mode) + ")" + kLeftAsItIs};
  }
  const std::string changed = CheckUnchanged();
  if (!changed.empty()) throw InputError{path_, changed};

  std::string temporary;
  int descriptor = -1;
  for (int attempt = 0; descriptor < 0 && attempt < 100; ++attempt) {
    temporary = TemporaryName(name_);
    descriptor = ::openat(folder_, temporary.c_str(),
                          O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (descriptor < 0 && errno != EEXIST) break;
  }
  if (descriptor < 0) throw InputError{path_, SystemReason(errno)};
  const auto fail = [&](const std::string& reason) {
    CloseIfOpen(descriptor);
    ::unlinkat(folder_, temporary.c_str(), 0);
    throw InputError{path_, reason};
  };
  std::size_t written = 0;
  while (written < text.size()) {
    const ssize_t count = ::write(descriptor, text.data() + written, text.size() - written);
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) fail(SystemReason(count < 0 ? errno : EIO));
    written += static_cast<std::size_t>(count);
  }
  // The owner first: changing it may clear the set-id bits, which the
  // mode then restores.
  struct stat made {};
  if (::fstat(descriptor, &made) != 0) fail(SystemReason(errno));
  if ((made.st_uid != original.st_uid || made.st_gid != original.st_gid) &&
      ::fchown(descriptor, original.st_uid, original.st_gid) != 0) {
    fail("belongs to user " + std::to_string(original.st_uid) + " and group " +
         std::to_string(original.st_gid) + ", which the fixed file could not keep (" +
         SystemReason(errno) + ")" + kLeftAsItIs);
  }
  if (::fchmod(descriptor, original.st_mode & 07777) != 0) fail(SystemReason(errno));
  if (::fsync(descriptor) != 0) fail(SystemReason(errno));
  const int closed = ::close(descriptor);
  descriptor = -1;
  if (closed != 0) fail(SystemReason(errno));
  // Once more just before the rename: the check took its time.
  const std::string changedSince = CheckUnchanged();
  if (!changedSince.empty()) fail(changedSince);
  if (::renameat(folder_, temporary.c_str(), folder_, name_.c_str()) != 0) {
    fail(SystemReason(errno));
  }
  // The rename itself reaches the disk with the folder.
  ::fsync(folder_);
}

}  // namespace ostra_features
