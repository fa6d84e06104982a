// What every operation needs around the seam: showing a failure, forming a
// path that must fit, and enumerating a folder with the handle always closed.
#pragma once

#include <cstdint>
#include <string>

#include "install/bounded_format.h"
#include "platform/platform.h"

// Shows `text` as an error owned by g_ownerWnd and returns 1, the result of
// a failed operation.
int ShowFailure(const char* caption, const std::string& text);

// Formats a path into `out`; when it would not fit the program's 260-
// character paths, shows "Path too long" naming it under `caption` and
// returns false.
TOLVEX_PRINTF_FORMAT(3, 4)
bool FormatPath(std::string& out, const char* caption, const char* format, ...);
// The same without showing anything: `failure` gets the message.
TOLVEX_PRINTF_FORMAT(3, 4)
bool ComposePath(std::string& out, std::string& failure, const char* format,
                 ...);

// One enumeration of a folder; the handle is closed when it goes out of
// scope, on every return.
class FolderEnumeration {
 public:
  explicit FolderEnumeration(const char* pattern)
      : handle_(platform::_findfirst(pattern, &entry_)) {}
  ~FolderEnumeration() {
    if (handle_ != -1) platform::_findclose(handle_);
  }
  FolderEnumeration(const FolderEnumeration&) = delete;
  FolderEnumeration& operator=(const FolderEnumeration&) = delete;

  // False when nothing matched (or the folder is missing).
  bool found() const { return handle_ != -1; }
  const platform::FindData& entry() const { return entry_; }
  // Moves to the next entry; false at the end.
  bool Next() { return platform::_findnext(handle_, &entry_) == 0; }

 private:
  platform::FindData entry_;
  std::intptr_t handle_;
};
