// The Windows backend of the seam: folders enumerated in NTFS order, copies
// and rewrites that replace files atomically with MoveFileExA.
#define NOMINMAX
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "platform/name_matching.h"
#include "platform/platform.h"
#include "platform/seam_internal.h"

namespace platform {
namespace {

// ---- Errors ---------------------------------------------------------------

std::string SystemMessage(DWORD code) {
  char* text = nullptr;
  DWORD length = ::FormatMessageA(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
          FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, code, MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT),
      reinterpret_cast<char*>(&text), 0, nullptr);
  std::string message =
      length ? std::string(text, length) : "Error " + std::to_string(code);
  if (text) ::LocalFree(text);
  // "Access is denied.\r\n" reads like strerror's "Permission denied" once
  // the line break and the full stop are gone.
  while (!message.empty() && std::strchr(" \t\r\n.", message.back()))
    message.pop_back();
  return message;
}

int ErrnoOf(DWORD code) {
  switch (code) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
    case ERROR_BAD_NETPATH:
      return ENOENT;
    case ERROR_ALREADY_EXISTS:
    case ERROR_FILE_EXISTS:
      return EEXIST;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_WRITE_PROTECT:
      return EACCES;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return ENOSPC;
    case ERROR_FILENAME_EXCED_RANGE:
      return ENAMETOOLONG;
    default:
      return EIO;
  }
}

// Records the system's reason for the failed call and sets errno to match.
bool Fail(DWORD code) {
  internal::SetLastError(SystemMessage(code));
  errno = ErrnoOf(code);
  return false;
}

bool FailLast() { return Fail(::GetLastError()); }

// ---- Paths ----------------------------------------------------------------

std::size_t LastSeparator(const std::string& path) {
  return path.find_last_of("\\/");
}

// The fault hook sees "/" separators on every system, so a test names the
// file it fails the same way for both backends.
bool Injected(FaultOp op, std::string_view path) {
  std::string forward(path);
  std::replace(forward.begin(), forward.end(), '\\', '/');
  return internal::InjectedFault(op, forward);
}

bool IsFolder(const char* path) {
  DWORD attributes = ::GetFileAttributesA(path);
  return attributes != INVALID_FILE_ATTRIBUTES &&
         (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// ---- Handles --------------------------------------------------------------

// Closes a file or search handle on every way out, an out-of-memory
// exception included: a leaked handle would keep the file or folder from
// being replaced or deleted for as long as the program runs.
class OwnedHandle {
 public:
  using Closer = BOOL(WINAPI*)(HANDLE);
  explicit OwnedHandle(HANDLE handle, Closer close = ::CloseHandle)
      : handle_(handle), close_(close) {}
  ~OwnedHandle() {
    if (valid()) close_(handle_);
  }
  OwnedHandle(const OwnedHandle&) = delete;
  OwnedHandle& operator=(const OwnedHandle&) = delete;

  HANDLE get() const { return handle_; }
  bool valid() const { return handle_ != INVALID_HANDLE_VALUE; }
  // Closes it now; false when closing failed (for a written file: the bytes
  // may not have reached the disk).
  bool Close() {
    return close_(std::exchange(handle_, INVALID_HANDLE_VALUE)) != FALSE;
  }

 private:
  HANDLE handle_;
  Closer close_;
};

// A temporary file beside a target, deleted on every way out unless it was
// moved into place.
class TemporaryFile {
 public:
  explicit TemporaryFile(std::string path) : path_(std::move(path)) {}
  ~TemporaryFile() {
    if (!moved_) ::DeleteFileA(path_.c_str());
  }
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;

  const char* path() const { return path_.c_str(); }
  void MarkMoved() { moved_ = true; }

 private:
  std::string path_;
  bool moved_ = false;
};

// ---- Enumeration ----------------------------------------------------------

FindData MakeEntry(const char* name, DWORD attributes) {
  FindData data;
  std::snprintf(data.name, sizeof data.name, "%s", name);
  if (attributes & FILE_ATTRIBUTE_DIRECTORY) data.attrib = kAttribSubdir;
  return data;
}

// ---- Atomic replacement ---------------------------------------------------

// Temporary names start with "~tolvex-" and end in ".tmp": they hold a dot,
// so "*." never lists them, and they never end in ".dp".
std::string TemporaryNameBeside(const std::string& target) {
  static std::atomic<unsigned> counter{0};
  std::size_t separator = LastSeparator(target);
  std::string folder = separator == std::string::npos
                           ? std::string()
                           : target.substr(0, separator + 1);
  return folder + "~tolvex-" + std::to_string(::GetCurrentProcessId()) + "-" +
         std::to_string(counter++) + ".tmp";
}

// Moves the finished temporary file over the target in one step.
bool MoveOver(TemporaryFile& temporary, const std::string& target) {
  if (Injected(FaultOp::Rename, target)) return false;
  if (!::MoveFileExA(temporary.path(), target.c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
    return FailLast();
  temporary.MarkMoved();
  return true;
}

bool WriteAll(HANDLE file, std::string_view bytes) {
  while (!bytes.empty()) {
    DWORD chunk =
        static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 30));
    DWORD written = 0;
    if (!::WriteFile(file, bytes.data(), chunk, &written, nullptr))
      return false;
    bytes.remove_prefix(written);
  }
  return true;
}

// True when `target` is a file that could be replaced (not read-only) and
// already holds exactly `bytes`: rewriting it would change nothing but its
// times.
bool HoldsExactly(const std::string& target, std::string_view bytes) {
  const DWORD attributes = ::GetFileAttributesA(target.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES ||
      (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY)))
    return false;
  OwnedHandle file(
      ::CreateFileA(target.c_str(), GENERIC_READ,
                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  LARGE_INTEGER size;
  if (!file.valid() || !::GetFileSizeEx(file.get(), &size) ||
      static_cast<std::uint64_t>(size.QuadPart) != bytes.size())
    return false;
  char buffer[65536];
  while (!bytes.empty()) {
    DWORD n = 0;
    if (!::ReadFile(file.get(), buffer, sizeof buffer, &n, nullptr) || n == 0 ||
        n > bytes.size() || std::memcmp(buffer, bytes.data(), n) != 0)
      return false;
    bytes.remove_prefix(n);
  }
  // Nothing more: a file that grew meanwhile differs.
  DWORD more = 0;
  return ::ReadFile(file.get(), buffer, 1, &more, nullptr) && more == 0;
}

bool ReplaceAtomically(const std::string& target, std::string_view bytes) {
  if (IsFolder(target.c_str())) return Fail(ERROR_ACCESS_DENIED);
  if (HoldsExactly(target, bytes)) return true;
  std::string name = TemporaryNameBeside(target);
  OwnedHandle file(::CreateFileA(name.c_str(), GENERIC_WRITE, 0, nullptr,
                                 CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.valid()) return FailLast();
  TemporaryFile temporary(std::move(name));
  // Flushed before the rename, so that a crash leaves the old bytes or the
  // new ones, never an empty file under the target's name.
  if (!WriteAll(file.get(), bytes) || !::FlushFileBuffers(file.get()))
    return FailLast();
  if (!file.Close()) return FailLast();
  return MoveOver(temporary, target);
}

}  // namespace

// ---- Enumeration ----------------------------------------------------------

std::intptr_t _findfirst(const char* pattern, FindData* data) {
  std::string path = pattern;
  std::size_t separator = LastSeparator(path);
  std::string folder = separator == std::string::npos
                           ? std::string()
                           : path.substr(0, separator + 1);
  std::string wildcard =
      separator == std::string::npos ? path : path.substr(separator + 1);

  std::vector<FindData> entries;
  if (wildcard.find_first_of("*?") == std::string::npos) {
    // A plain name only tests that the entry exists; the record has the
    // name as the folder spells it.
    WIN32_FIND_DATAA found;
    OwnedHandle find(::FindFirstFileA(path.c_str(), &found), ::FindClose);
    if (!find.valid()) return -1;
    entries.push_back(MakeEntry(found.cFileName, found.dwFileAttributes));
  } else {
    WIN32_FIND_DATAA found;
    OwnedHandle find(::FindFirstFileA((folder + "*").c_str(), &found),
                     ::FindClose);
    if (!find.valid()) return -1;
    do {
      if (WildcardMatch(wildcard, found.cFileName))
        entries.push_back(MakeEntry(found.cFileName, found.dwFileAttributes));
    } while (::FindNextFileA(find.get(), &found));
    find.Close();
  }
  return internal::OpenEnumeration(std::move(entries), data);
}

// ---- Files and folders ----------------------------------------------------

bool CopyFileA(const char* source, const char* destination, bool failIfExists) {
  std::string target = destination;
  if (Injected(FaultOp::Copy, target)) return false;
  if (failIfExists &&
      ::GetFileAttributesA(target.c_str()) != INVALID_FILE_ATTRIBUTES)
    return Fail(ERROR_FILE_EXISTS);
  if (IsFolder(target.c_str())) return Fail(ERROR_ACCESS_DENIED);
  // Windows' own copy keeps the source's attributes and times; it writes a
  // temporary file beside the destination that then replaces it at once.
  TemporaryFile temporary(TemporaryNameBeside(target));
  if (!::CopyFileA(source, temporary.path(), TRUE)) return FailLast();
  return MoveOver(temporary, target);
}

bool ReadFileBytes(const char* path, std::string& out) {
  if (Injected(FaultOp::Read, path)) return false;
  OwnedHandle file(
      ::CreateFileA(path, GENERIC_READ,
                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.valid()) return FailLast();
  out.clear();
  LARGE_INTEGER size;
  if (::GetFileSizeEx(file.get(), &size))
    out.reserve(static_cast<std::size_t>(size.QuadPart));
  char buffer[65536];
  for (;;) {
    DWORD n = 0;
    if (!::ReadFile(file.get(), buffer, sizeof buffer, &n, nullptr))
      return FailLast();
    if (n == 0) return true;
    out.append(buffer, n);
  }
}

bool ReplaceFileContents(const char* path, std::string_view bytes) {
  if (Injected(FaultOp::Write, path)) return false;
  return ReplaceAtomically(path, bytes);
}

int _mkdir(const char* path) {
  if (Injected(FaultOp::Mkdir, path)) {
    errno = EIO;
    return -1;
  }
  if (::CreateDirectoryA(path, nullptr)) return 0;
  FailLast();
  return -1;
}

int remove(const char* path) {
  if (Injected(FaultOp::Remove, path)) {
    errno = EIO;
    return -1;
  }
  // DeleteFileA refuses folders (access denied), as the runtime's remove.
  if (::DeleteFileA(path)) return 0;
  FailLast();
  return -1;
}

std::FILE* fopen(const char* path, const char* mode) {
  if (IsFolder(path)) {
    Fail(ERROR_ACCESS_DENIED);
    return nullptr;
  }
  std::FILE* file = std::fopen(path, mode);
  if (!file) internal::SetLastError(std::strerror(errno));
  return file;
}

int fclose(std::FILE* file) { return std::fclose(file); }

unsigned GetCurrentDirectoryA(unsigned size, char* buffer) {
  DWORD length = ::GetCurrentDirectoryA(size, buffer);
  if (length == 0) FailLast();
  return length;
}

namespace internal {

bool GetFileStamp(const char* path, FileStamp& stamp) {
  // Attribute access only: a file that another program holds open for
  // writing still gets a stamp.
  OwnedHandle file(::CreateFileA(
      path, FILE_READ_ATTRIBUTES,
      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
      OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (!file.valid()) return false;
  BY_HANDLE_FILE_INFORMATION info;
  FILE_BASIC_INFO basic;
  if (!::GetFileInformationByHandle(file.get(), &info) ||
      (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ||
      !::GetFileInformationByHandleEx(file.get(), FileBasicInfo, &basic,
                                      sizeof basic))
    return false;
  auto join = [](DWORD high, DWORD low) {
    return (static_cast<std::uint64_t>(high) << 32) | low;
  };
  stamp.device = info.dwVolumeSerialNumber;
  stamp.inode = join(info.nFileIndexHigh, info.nFileIndexLow);
  stamp.size = join(info.nFileSizeHigh, info.nFileSizeLow);
  stamp.modified = join(info.ftLastWriteTime.dwHighDateTime,
                        info.ftLastWriteTime.dwLowDateTime);
  stamp.changed = static_cast<std::uint64_t>(basic.ChangeTime.QuadPart);
  return true;
}

}  // namespace internal
}  // namespace platform
