// A folder of its own under the system's temporary directory for a test,
// removed with all it holds when the object goes.

#ifndef OSTRA_TESTS_OSTRA_FEATURES_TEMP_FOLDER_H_
#define OSTRA_TESTS_OSTRA_FEATURES_TEMP_FOLDER_H_

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

namespace ostra_test {

class TempFolder {
 public:
  TempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "ostra-folder-XXXXXX").string();
    if (::mkdtemp(&pattern[0]) != nullptr) path_ = std::filesystem::path(pattern);
  }
  ~TempFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  std::string In(const std::string& name) const { return (path_ / name).string(); }
  // Writes `text` to `name`, making the folders on the way.
  void Write(const std::string& name, const std::string& text) const {
    std::filesystem::create_directories(std::filesystem::path(In(name)).parent_path());
    std::ofstream(In(name), std::ios::binary) << text;
  }

 private:
  std::filesystem::path path_;
};

}  // namespace ostra_test

#endif  // OSTRA_TESTS_OSTRA_FEATURES_TEMP_FOLDER_H_
