/*
 * Reads a whole configuration file into a string and turns each failure into an exception that
 * states the kind of failure, the system's code and its text. The caller's path is opened in
 * binary mode, and the open file goes to one shared reader that closes it on every way out. A
 * failed open goes to the platform's ThrowOpenFailure, which maps the system code to a
 * FileFailureKind. A shortage of memory leaves as std::bad_alloc instead. The error codes are
 * thread state that later calls may overwrite, so they are cleared before opening and read
 * straight after a failure.
 */
#include "config/configuration_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>
#include <utility>

#ifdef _WIN32
#include <windows.h>
#endif

namespace ostra {
namespace {

// The system's reason for errno value `code`.
std::string ErrnoText(int code) { return std::strerror(code); }

#ifdef _WIN32
// FormatMessage's text for `code`, without its closing ".\r\n".
std::string WindowsErrorText(DWORD code) {
  char text[512];
  DWORD length =
      FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code,
                     MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US), text, sizeof text, nullptr);
  // The system may have no US English text for the code. Language 0 then lets Windows pick a
  // language.
  if (length == 0) {
    length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                            code, 0, text, sizeof text, nullptr);
  }
  // If both lookups failed, length is 0 and the result is empty, which Describe() takes as no text
  // to show.
  while (length > 0 && (text[length - 1] == '\n' || text[length - 1] == '\r' ||
                        text[length - 1] == '.' || text[length - 1] == ' ')) {
    --length;
  }
  return std::string(text, length);
}

FileFailureKind KindOfWindowsError(DWORD code) {
  switch (code) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
    case ERROR_BAD_NETPATH:
      return FileFailureKind::kNotFound;
    case ERROR_ACCESS_DENIED:
      return FileFailureKind::kPermission;
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
      return FileFailureKind::kLocked;
    case ERROR_NOT_READY:
    case ERROR_CRC:
    case ERROR_READ_FAULT:
    case ERROR_GEN_FAILURE:
      return FileFailureKind::kReadError;
    default:
      return FileFailureKind::kOther;
  }
}

// The failure of _wfopen on `name`, from the Windows error it left.
[[noreturn]] void ThrowOpenFailure(const std::string& path, const wchar_t* name, int errnoCode,
                                   DWORD windowsCode) {
  // As std::bad_alloc this gives kFeatureManagerErrCant in CurrentFailureCode(), whereas a
  // ConfigurationFileError, being an xml_parser_error, gives kFeatureManagerErrParam.
  if (errnoCode == ENOMEM || windowsCode == ERROR_NOT_ENOUGH_MEMORY ||
      windowsCode == ERROR_OUTOFMEMORY) {
    throw std::bad_alloc();
  }
  FileFailureKind kind = KindOfWindowsError(windowsCode);
  // Opening a folder fails with "access denied"; say what it is, as Linux
  // does.
  const DWORD attributes = GetFileAttributesW(name);
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    kind = FileFailureKind::kDirectory;
  }
  throw ConfigurationFileError(path, kind, static_cast<int>(windowsCode),
                               WindowsErrorText(windowsCode));
}
#else
FileFailureKind KindOfErrno(int code) {
  switch (code) {
    // ENOTDIR arises when a file stands where the path needs a folder, as in "a.xml/b", so the
    // named file cannot exist.
    case ENOENT:
    case ENOTDIR:
      return FileFailureKind::kNotFound;
    case EACCES:
    case EPERM:
      return FileFailureKind::kPermission;
    case EISDIR:
      return FileFailureKind::kDirectory;
    case EIO:
      return FileFailureKind::kReadError;
    default:
      return FileFailureKind::kOther;
  }
}

[[noreturn]] void ThrowOpenFailure(const std::string& path, int errnoCode) {
  if (errnoCode == ENOMEM) throw std::bad_alloc();
  throw ConfigurationFileError(path, KindOfErrno(errnoCode), errnoCode, ErrnoText(errnoCode));
}
#endif

// Reads the open `file` to its end and closes it.
std::string ReadAndClose(std::FILE* file, const std::string& path) {
  std::string text;
  char chunk[16384];
  std::size_t got = 0;
  // Appending can throw when memory runs out, and a plain FILE* has no destructor to close it.
  try {
    while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0) text.append(chunk, got);
  } catch (...) {
    std::fclose(file);
    throw;
  }
  // fread returns 0 both at the end and on an error, so ferror decides. errno is taken before
  // fclose can change it, and EIO stands in when the library set none.
  const int readError = std::ferror(file) != 0 ? (errno != 0 ? errno : EIO) : 0;
  std::fclose(file);
  if (readError == ENOMEM) throw std::bad_alloc();
  if (readError != 0) {
    // A folder opens on Linux, and fails at its first read.
    const FileFailureKind kind =
        readError == EISDIR ? FileFailureKind::kDirectory : FileFailureKind::kReadError;
    throw ConfigurationFileError(path, kind, readError, ErrnoText(readError));
  }
  return text;
}

}  // namespace

ConfigurationFileError::ConfigurationFileError(const std::string& path, FileFailureKind kind,
                                               int systemCode, std::string systemText)
    : xml_parser_error("cannot open file", path, 0),
      kind_(kind),
      systemCode_(systemCode),
      systemText_(std::move(systemText)) {}

// For a missing "a.xml" on Linux this gives: cannot open file 'a.xml': no such file (No such file
// or directory).
std::string ConfigurationFileError::Describe() const {
  std::string text = "cannot open file '" + filename() + "': " + FileFailureWords(kind_);
  if (!systemText_.empty()) text += " (" + systemText_ + ")";
  return text;
}

const char* FileFailureWords(FileFailureKind kind) {
  switch (kind) {
    case FileFailureKind::kNotFound:
      return "no such file";
    case FileFailureKind::kPermission:
      return "permission denied";
    case FileFailureKind::kDirectory:
      return "is a directory";
    case FileFailureKind::kLocked:
      return "locked by another process";
    case FileFailureKind::kReadError:
      return "read error";
    case FileFailureKind::kOther:
      // kOther, like a value outside the enumeration, gets the general wording below.
      break;
  }
  return "cannot be opened";
}

std::string ReadConfigurationFile(const std::string& path) {
  errno = 0;
#ifdef _WIN32
  SetLastError(ERROR_SUCCESS);
  std::FILE* const file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) {
    // Both codes are saved first because the conversions below can replace the last Windows error.
    const int errnoCode = errno;
    const DWORD windowsCode = GetLastError();
    // Length -1 includes the closing null in the count, so "a.xml" gives 6. If the conversion
    // fails, wide holds a single null, and the folder check simply finds nothing.
    const int wideLength = MultiByteToWideChar(CP_ACP, 0, path.c_str(), -1, nullptr, 0);
    std::wstring wide(wideLength > 0 ? static_cast<std::size_t>(wideLength) : 1, L'\0');
    if (wideLength > 0) MultiByteToWideChar(CP_ACP, 0, path.c_str(), -1, &wide[0], wideLength);
    ThrowOpenFailure(path, wide.c_str(), errnoCode, windowsCode);
  }
#else
  std::FILE* const file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) ThrowOpenFailure(path, errno);
#endif
  return ReadAndClose(file, path);
}

#ifdef _WIN32
std::string ReadConfigurationFileByUtf8Name(const std::string& utf8Path) {
  // The flag makes malformed bytes fail rather than be replaced, which could name a different
  // file. An empty name fails too, since a length of 0 is rejected.
  const int length = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8Path.data(),
                                         static_cast<int>(utf8Path.size()), nullptr, 0);
  if (length <= 0) {
    throw ConfigurationFileError(utf8Path, FileFailureKind::kNotFound, ERROR_NO_UNICODE_TRANSLATION,
                                 "the name is not valid UTF-8");
  }
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  // The size passed excludes a terminator, and the wstring supplies its own for _wfopen.
  MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8Path.data(),
                      static_cast<int>(utf8Path.size()), &wide[0], length);
  errno = 0;
  SetLastError(ERROR_SUCCESS);
  std::FILE* const file = _wfopen(wide.c_str(), L"rb");
  if (file == nullptr) ThrowOpenFailure(utf8Path, wide.c_str(), errno, GetLastError());
  return ReadAndClose(file, utf8Path);
}
#endif

}  // namespace ostra
