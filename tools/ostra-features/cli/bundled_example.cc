/*
 * Finds the bundled example configuration: it takes the folder of the running executable, appends
 * the build's relative data directory and features.xml, and falls back to the build's source path
 * when no regular file is there.
 */
#include <filesystem>
#include <system_error>

#include "cli/commands.h"

#ifndef OSTRA_DATA_DIR_FROM_BINDIR
#error "the build defines OSTRA_DATA_DIR_FROM_BINDIR"
#endif
#ifndef OSTRA_SOURCE_EXAMPLE
#error "the build defines OSTRA_SOURCE_EXAMPLE"
#endif

namespace ostra_features {
namespace {

namespace fs = std::filesystem;

fs::path ExecutableFile(const ToolEnvironment& environment) {
  std::error_code error;
#ifdef __linux__
  // argv[0] may be a bare name found through PATH; the kernel knows better.
  const fs::path self = fs::read_symlink("/proc/self/exe", error);
  if (!error) return self;
#endif
  return fs::absolute(environment.executablePath, error);
}

}  // namespace

std::string BundledExamplePath(const ToolEnvironment& environment) {
  const fs::path installed =
      ExecutableFile(environment).parent_path() / OSTRA_DATA_DIR_FROM_BINDIR / "features.xml";
  std::error_code error;
  // With an error_code a failed lookup returns false instead of throwing, so it too falls back.
  if (fs::is_regular_file(installed, error)) return installed.lexically_normal().string();
  return OSTRA_SOURCE_EXAMPLE;
}

}  // namespace ostra_features
