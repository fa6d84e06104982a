// A file or search handle owned by one scope.
#pragma once

#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <utility>

namespace platform::win32 {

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

}  // namespace platform::win32
