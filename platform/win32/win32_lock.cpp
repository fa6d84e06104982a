// Win32Disk's lock of a work folder: LockFileEx on the lock file's first
// byte. The system lets go when the handle closes, which it does for a
// process however it ends.
#define NOMINMAX
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <memory>
#include <string>

#include "platform/win32/system_text.h"
#include "platform/win32/win32_disk.h"

namespace platform {
namespace {

class Win32HeldLock : public HeldLock {
 public:
  explicit Win32HeldLock(HANDLE file) : file_(file) {}
  // Closing the handle lets the lock go.
  ~Win32HeldLock() override {
    if (file_ != INVALID_HANDLE_VALUE) ::CloseHandle(file_);
  }
  Win32HeldLock(const Win32HeldLock&) = delete;
  Win32HeldLock& operator=(const Win32HeldLock&) = delete;

 private:
  HANDLE file_;  // INVALID_HANDLE_VALUE for a shared lock held without a file
};

}  // namespace

Status Win32Disk::Lock(std::string_view path, LockMode mode, LockWait wait,
                       std::unique_ptr<HeldLock>& held) {
  held.reset();
  const bool exclusive = mode == LockMode::kExclusive;
  // Every sharing allowed: the lock is the byte lock below, so that a
  // reader of the folder (a backup program, an editor) never stands in the
  // way, and the file stays one that can be deleted.
  HANDLE file = ::CreateFileA(
      Native(path).c_str(),
      exclusive ? GENERIC_READ | GENERIC_WRITE : GENERIC_READ,
      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
      exclusive ? OPEN_ALWAYS : OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    const DWORD error = ::GetLastError();
    // No run ever held the exclusive lock where there is no lock file.
    if (!exclusive && error == ERROR_FILE_NOT_FOUND) {
      held = std::make_unique<Win32HeldLock>(INVALID_HANDLE_VALUE);
      return {};
    }
    return win32::ErrorStatus(error);
  }
  DWORD flags = exclusive ? LOCKFILE_EXCLUSIVE_LOCK : 0;
  if (wait == LockWait::kNo) flags |= LOCKFILE_FAIL_IMMEDIATELY;
  OVERLAPPED at{};
  if (!::LockFileEx(file, flags, 0, 1, 0, &at)) {
    const DWORD error = ::GetLastError();
    ::CloseHandle(file);
    if (error == ERROR_LOCK_VIOLATION || error == ERROR_SHARING_VIOLATION)
      return Status::Failure(FailureKind::kBusy, "Held by another run");
    return win32::ErrorStatus(error);
  }
  held = std::make_unique<Win32HeldLock>(file);
  return {};
}

}  // namespace platform
