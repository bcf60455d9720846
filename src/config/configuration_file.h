// Reading a configuration file's bytes, with the reason when that fails.

#ifndef OSTRA_SRC_CONFIG_CONFIGURATION_FILE_H_
#define OSTRA_SRC_CONFIG_CONFIGURATION_FILE_H_

#include <string>

#include <boost/property_tree/xml_parser.hpp>

namespace ostra {

// Why a configuration file could not be opened or read, in words that are
// the same on every platform.
enum class FileFailureKind {
  kNotFound,    // no file by that name
  kPermission,  // the file may not be read
  kDirectory,   // the name is a folder
  kLocked,      // another process holds the file locked (Windows)
  kReadError,   // it opened, but reading it failed (a device error)
  kOther,       // any other reason the system gave
};

// A configuration file that cannot be opened or read. message() is "cannot
// open file", as it has always been (hosts compare it), and filename() the
// path; kind(), systemCode() (errno, or GetLastError() on Windows) and
// systemText() (strerror, or FormatMessage on Windows) say why.
class ConfigurationFileError : public boost::property_tree::xml_parser_error {
 public:
  ConfigurationFileError(const std::string& path, FileFailureKind kind, int systemCode,
                         std::string systemText);

  FileFailureKind kind() const { return kind_; }
  int systemCode() const { return systemCode_; }
  const std::string& systemText() const { return systemText_; }

  // The whole account, as in "cannot open file 'features.xml': no such file
  // (No such file or directory)".
  std::string Describe() const;

 private:
  FileFailureKind kind_;
  int systemCode_;
  std::string systemText_;
};

// The words for `kind`, as Describe() gives them: "no such file",
// "permission denied", "is a directory", "locked by another process", "read
// error", "cannot be opened".
const char* FileFailureWords(FileFailureKind kind);

// The bytes of the file at `path`, read in binary mode, so that they reach
// the reader exactly as they stand in the file on every platform. `path` is
// in the encoding of the platform's narrow file functions (on Windows the
// ANSI code page). Throws ConfigurationFileError when the file cannot be
// opened or read, and std::bad_alloc when memory runs out, the system's
// own allocations while opening it included.
std::string ReadConfigurationFile(const std::string& path);

#ifdef _WIN32
// As ReadConfigurationFile for a UTF-8 path, opened by its wide (UTF-16)
// name, so that any Unicode name opens. Invalid UTF-8 names no file.
std::string ReadConfigurationFileByUtf8Name(const std::string& utf8Path);
#endif

}  // namespace ostra

#endif  // OSTRA_SRC_CONFIG_CONFIGURATION_FILE_H_
