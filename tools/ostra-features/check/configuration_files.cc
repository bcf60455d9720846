/*
 * Walks a folder tree and collects the ".xml" files whose first element is Features.
 * ConfigurationFilesIn filters entries by kind and extension, reads what is left and passes the
 * text to HasFeaturesRoot, which runs the library's scan with a FirstElement listener that stops
 * it at the first tag. The paths are sorted at the end, because directory iteration has no
 * specified order.
 */
#include "check/configuration_files.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>

#include "cli/input.h"
#include "config/document_scanner.h"

namespace ostra_features {
namespace {

namespace fs = std::filesystem;

// Keeps the name of the first start tag the library's scan meets, and
// ends the scan there.
class FirstElement final : public ostra::DocumentScanListener {
 public:
  explicit FirstElement(const std::string& text) : text_(text) {}
  bool OnElementStart(std::size_t offset, std::size_t nameLength, int) override {
    // `offset` is that of the '<', so the name starts one byte later: "<Features>" at offset 0
    // gives the 8 bytes from 1.
    name_ = text_.substr(offset + 1, nameLength);
    return false;
  }
  // An end tag met first also stops the scan; the name stays empty and the text does not count as
  // a configuration.
  bool OnElementEnd(std::size_t, std::size_t, int) override { return false; }
  bool OnNumericReference(const ostra::NumericReference&) override { return true; }
  const std::string& name() const { return name_; }

 private:
  const std::string& text_;
  std::string name_;
};

bool SameIgnoringCase(const std::string& a, const std::string& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           // The casts matter: std::tolower is undefined for a negative char, which a non-ASCII
           // byte can be.
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}

bool IsXmlFile(const fs::path& path) { return SameIgnoringCase(path.extension().string(), ".xml"); }

}  // namespace

bool HasFeaturesRoot(const std::string& text) {
  FirstElement first(text);
  ostra::ScanDocument(text.c_str(), first);
  return SameIgnoringCase(first.name(), "Features");
}

std::vector<std::string> ConfigurationFilesIn(const std::string& folder) {
  std::error_code error;
  fs::recursive_directory_iterator entry(folder, error);
  std::vector<std::string> found;
  for (; !error && entry != fs::recursive_directory_iterator(); entry.increment(error)) {
    // The status is the link's own, not its target's, so a symbolic link is neither a directory
    // nor a regular file and is skipped below.
    const fs::file_status status = entry->symlink_status(error);
    if (error) break;
    if (fs::is_directory(status)) {
      // This holds for folders met during the walk; `folder` itself is no entry, so it is searched
      // even when its own name starts with '.'.
      if (entry->path().filename().string().rfind('.', 0) == 0) entry.disable_recursion_pending();
      continue;
    }
    if (!fs::is_regular_file(status) || !IsXmlFile(entry->path())) continue;
    const std::string path = entry->path().lexically_normal().string();
    try {
      if (HasFeaturesRoot(ReadRegularFile(path))) found.push_back(path);
    } catch (const InputError&) {
      found.push_back(path);  // check reports why it cannot be read
    }
  }
  // A failure to open, advance or query an entry ends up here, and the paths found so far are
  // dropped rather than returned as a partial list.
  if (error) throw InputError{folder, error.message()};
  std::sort(found.begin(), found.end());
  return found;
}

}  // namespace ostra_features
