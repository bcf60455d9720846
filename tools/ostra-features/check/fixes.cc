#include "check/fixes.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "cli/input.h"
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

std::string DiffLine(char mark, const std::string& line) {
  std::string shown = line;
  if (!shown.empty() && shown.back() == '\n') shown.pop_back();
  std::string out = mark + shown + "\n";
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
  std::string diff = "--- a/" + name + "\n+++ b/" + name + "\n";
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

// The tool is built for POSIX systems only: the temporary file must be
// made with O_CREAT|O_EXCL under a name nobody can plant in advance, so
// that a symbolic link left in the folder (say, committed beside the
// configuration) is never written through.
void ReplaceFile(const std::string& path, const std::string& text) {
  std::error_code error;
  // A link is followed to the file it names: that file is fixed, and the
  // link stays a link.
  const fs::path target = fs::canonical(fs::path(path), error);
  if (error) throw InputError{path, error.message()};
  struct stat original {};
  if (::stat(target.c_str(), &original) != 0) throw InputError{path, SystemReason(errno)};
  // A new file in place of one with other hard links would leave them
  // holding the old text, unnoticed; better to say so and write nothing.
  if (original.st_nlink > 1) {
    throw InputError{path, "has " + std::to_string(original.st_nlink) +
                               " hard links; --fix writes a new file and would split them, "
                               "so it leaves the file unchanged"};
  }
  std::string temporary = target.string() + ".XXXXXX";
  const int descriptor = ::mkstemp(&temporary[0]);
  if (descriptor < 0) throw InputError{path, SystemReason(errno)};
  const auto fail = [&](int reason) {
    ::close(descriptor);
    ::unlink(temporary.c_str());
    throw InputError{path, SystemReason(reason)};
  };
  std::size_t written = 0;
  while (written < text.size()) {
    const ssize_t count = ::write(descriptor, text.data() + written, text.size() - written);
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) fail(count < 0 ? errno : EIO);
    written += static_cast<std::size_t>(count);
  }
  if (::fchmod(descriptor, original.st_mode & 07777) != 0) fail(errno);
  if (::fsync(descriptor) != 0) fail(errno);
  if (::close(descriptor) != 0) {
    const int reason = errno;
    ::unlink(temporary.c_str());
    throw InputError{path, SystemReason(reason)};
  }
  if (::rename(temporary.c_str(), target.c_str()) != 0) {
    const int reason = errno;
    ::unlink(temporary.c_str());
    throw InputError{path, SystemReason(reason)};
  }
}

}  // namespace ostra_features
