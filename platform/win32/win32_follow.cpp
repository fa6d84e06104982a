// Where a path leads on Windows: the links, junctions and other reparse
// points on its way followed, for the check that a run writes only inside
// the game folder and its work folder.
#define NOMINMAX
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <string>

#include "platform/win32/owned_handle.h"
#include "platform/win32/system_text.h"
#include "platform/win32/win32_disk.h"

namespace platform {
namespace {

// The path the system gives the file or folder `path` opens, every reparse
// point on the way followed; false with the last error set when it does not
// open.
bool FinalPath(const std::string& path, std::string& real) {
  // Closed on every way out, a failed allocation included.
  const win32::OwnedHandle handle(::CreateFileA(
      path.c_str(), FILE_READ_ATTRIBUTES,
      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
      OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (!handle.valid()) return false;
  std::string name(MAX_PATH, '\0');
  DWORD length = 0;
  for (int attempt = 0; attempt < 2; ++attempt) {
    length = ::GetFinalPathNameByHandleA(
        handle.get(), name.data(), static_cast<DWORD>(name.size()),
        FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    if (length < name.size()) break;
    name.resize(length + 1);  // too small: `length` is what it needs
  }
  if (length == 0 || length >= name.size()) {
    if (length != 0) ::SetLastError(ERROR_BUFFER_OVERFLOW);
    return false;
  }
  name.resize(length);
  // "\\?\C:\games" names C:\games; "\\?\UNC\server\share" \\server\share.
  if (name.rfind("\\\\?\\UNC\\", 0) == 0)
    name = "\\" + name.substr(7);
  else if (name.rfind("\\\\?\\", 0) == 0)
    name = name.substr(4);
  real = std::move(name);
  return true;
}

bool Missing(DWORD error) {
  return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}

// `path` with every reparse point followed; a missing name is taken as where
// a write would create it, in its folder. A dangling link cannot be told
// where it would write, and fails.
Status RealPathOf(const std::string& path, bool link, std::string& real) {
  if (FinalPath(path, real)) return Status();
  const DWORD error = ::GetLastError();
  const std::size_t separator = path.find_last_of("\\/");
  if (link || !Missing(error) || separator == std::string::npos)
    return win32::ErrorStatus(error);
  const std::string folder = path.substr(0, separator);
  const std::string name = path.substr(separator + 1);
  if (name.empty() || name == "." || name == "..")
    return win32::ErrorStatus(error);
  std::string realFolder;
  const DWORD attributes = ::GetFileAttributesA(folder.c_str());
  const bool folderLink = attributes != INVALID_FILE_ATTRIBUTES &&
                          (attributes & FILE_ATTRIBUTE_REPARSE_POINT);
  if (Status s = RealPathOf(folder, folderLink, realFolder); !s.ok()) return s;
  real = realFolder + "\\" + name;
  return Status();
}

}  // namespace

Status Win32Disk::Follow(std::string_view path, bool wholePath,
                         Destination& where) {
  where = {};
  const std::string native = Native(path);
  const DWORD attributes = ::GetFileAttributesA(native.c_str());
  where.link = attributes != INVALID_FILE_ATTRIBUTES &&
               (attributes & FILE_ATTRIBUTE_REPARSE_POINT);
  if (!wholePath && !where.link) return Status();
  return RealPathOf(native, where.link, where.real);
}

}  // namespace platform
