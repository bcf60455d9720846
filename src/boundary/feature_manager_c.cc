// The C interface: plain functions over the same manager code as the C++
// interface, with a process-wide manager of their own.
//
// Nothing may leave these functions as an exception: a C caller has no way
// to catch one, so every function is noexcept and catches everything, and
// each failure becomes a result code.

#include "ostra/feature_manager_c.h"

#include <istream>
#include <string>

#include <boost/property_tree/ptree.hpp>
#include <boost/property_tree/xml_parser.hpp>

#include "boundary/process_manager.h"
#include "config/configuration_reader.h"
#include "config/text_buffer.h"
#include "ostra/feature_manager.h"
#include "ostra/version.h"
#include "state/feature_manager_impl.h"

#ifdef _WIN32
#include <windows.h>

#include <cstdio>
#include <vector>
#endif

static_assert(OSTRA_ERR_PARAM == ostra::kFeatureManagerErrParam, "one 'PARM' for both interfaces");
static_assert(OSTRA_ERR_CANT == ostra::kFeatureManagerErrCant, "one 'CANT' for both interfaces");

namespace {

using ostra::FeatureManagerImpl;

ostra::ProcessManager cInterfaceManager;

// A context string as the C++ interface would have it: NULL reads as empty.
std::string ContextString(const char* text) { return text != nullptr ? text : std::string(); }

// A document that is not there (a NULL pointer) is rejected as a
// configuration the reader cannot read.
boost::property_tree::xml_parser_error MissingDocument() {
  return boost::property_tree::xml_parser_error("no configuration given", std::string(), 0);
}

#ifdef _WIN32
// The UTF-16 form of `utf8`; invalid UTF-8 names no file, so it fails as a
// file the C++ path form cannot open would.
std::wstring WideName(const std::string& utf8) {
  const int length = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(),
                                         static_cast<int>(utf8.size()), nullptr, 0);
  if (length <= 0) throw ostra::ConfigurationCannotOpen(utf8);
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), static_cast<int>(utf8.size()),
                      &wide[0], length);
  return wide;
}

// The contents of the file named `utf8Path`, opened by its wide name: the
// narrow file functions would take the name in the ANSI code page. Text
// mode, as the C++ path form opens the file.
std::string ReadFileByWideName(const std::string& utf8Path) {
  std::FILE* file = _wfopen(WideName(utf8Path).c_str(), L"r");
  if (file == nullptr) throw ostra::ConfigurationCannotOpen(utf8Path);
  std::string text;
  std::vector<char> chunk(16384);
  std::size_t got = 0;
  try {
    while ((got = std::fread(chunk.data(), 1, chunk.size(), file)) > 0)
      text.append(chunk.data(), got);
  } catch (...) {
    std::fclose(file);
    throw;
  }
  const bool failed = std::ferror(file) != 0;
  std::fclose(file);
  if (failed) throw boost::property_tree::xml_parser_error("read error", utf8Path, 0);
  return text;
}
#endif

// A manager built from the file at `path` with the path form's rules: an
// empty path is no configuration, a file that cannot be opened is rejected,
// and an empty file is a configuration without features.
FeatureManagerImpl* BuildFromFile(const std::string& path, const std::string& platform,
                                  const std::string& language, const std::string& licensing,
                                  int options) {
#ifdef _WIN32
  if (!path.empty()) {
    const std::string text = ReadFileByWideName(path);
    ostra::TextBuffer buffer(text);
    std::istream stream(&buffer);
    boost::property_tree::ptree tree;
    ostra::ReadConfigurationTree(stream, tree);
    return new FeatureManagerImpl(tree, platform, language, licensing, options);
  }
#endif
  return new FeatureManagerImpl(path, platform, language, licensing, options);
}

}  // namespace

extern "C" {

int ostra_init_from_file(const char* path_utf8, const char* platform, const char* language,
                         const char* licensing, int options) noexcept {
  return cInterfaceManager.Init([&] {
    if (path_utf8 == nullptr) throw MissingDocument();
    return BuildFromFile(path_utf8, ContextString(platform), ContextString(language),
                         ContextString(licensing), options);
  });
}

int ostra_init_from_memory(const char* data, size_t size, const char* platform,
                           const char* language, const char* licensing, int options) noexcept {
  return cInterfaceManager.Init([&] {
    if (data == nullptr && size != 0) throw MissingDocument();
    ostra::TextBuffer buffer(data, size);
    std::istream stream(&buffer);
    return new FeatureManagerImpl(stream, ContextString(platform), ContextString(language),
                                  ContextString(licensing), options);
  });
}

void ostra_deinit(void) noexcept { cInterfaceManager.Deinit(); }

int ostra_is_feature_enabled(const char* path) noexcept {
  if (path == nullptr) return 0;
  try {
    return cInterfaceManager.Get().IsFeatureEnabled(path) ? 1 : 0;
  } catch (...) {
    return 0;
  }
}

int ostra_set_feature_enabled(const char* path, int enabled) noexcept {
  if (path == nullptr) return OSTRA_ERR_PARAM;
  try {
    cInterfaceManager.Get().SetFeatureEnabled(path, enabled != 0);
    return OSTRA_OK;
  } catch (...) {
    return OSTRA_ERR_CANT;
  }
}

int ostra_get_feature_properties(const char* path, ostra_property_visitor visit, void* context,
                                 size_t* count) noexcept {
  if (count != nullptr) *count = 0;
  if (path == nullptr || visit == nullptr) return OSTRA_ERR_PARAM;
  // The visitor sees a copy, so it may call back into the library, even
  // change the feature's state, without disturbing this walk.
  ostra::FeaturePropertyList properties;
  try {
    cInterfaceManager.Get().GetFeatureProperties(path, properties);
  } catch (...) {
    return OSTRA_ERR_CANT;
  }
  for (const ostra::FeatureProperty& property : properties) {
    visit(context, property.first.c_str(), property.second.c_str());
    if (count != nullptr) ++*count;
  }
  return OSTRA_OK;
}

const char* ostra_version(void) noexcept { return OSTRA_FEATURE_MANAGER_VERSION_STRING; }

}  // extern "C"
