// Paths shown as Windows writes them, and the reasons of failed calls with
// their usual cures. Cures end without a full stop, as the reasons do.
#define NOMINMAX
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include "platform/win32/system_text.h"

#include "platform/display_path.h"
#include "platform/win32/win32_disk.h"

namespace platform {
namespace win32 {
namespace {

// Only codes with a known cure return text. Every other code returns null, which WithCure treats
// as no second line. The read-only cure given for ERROR_ACCESS_DENIED does not fit a folder in the
// file's place, so that case gets its own text in FolderInPlaceReason.
const char* CureFor(unsigned long code) {
  switch (code) {
    case ERROR_ACCESS_DENIED:
      return "Clear Read-only in the file's Properties, or, for a game under "
             "Program Files, run tolvex as administrator";
    case ERROR_WRITE_PROTECT:
      return "The disk is write-protected: copy the game to a writable disk";
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return "The disk is full: free some space, then run the command again";
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
      return "Another program (the game?) holds the file open: close it, "
             "then run the command again";
    default:
      return nullptr;
  }
}

// The cure goes on a new line, not after a space. For example, "Access is denied" with a cure
// becomes "Access is denied\nClear Read-only ...".
std::string WithCure(std::string reason, const char* cure) {
  if (cure) {
    reason += '\n';
    reason += cure;
  }
  return reason;
}

}  // namespace

std::string FailureReason(unsigned long code) {
  return WithCure(SystemMessage(code), CureFor(code));
}

// Any code not listed here falls to kOther. Each code that CureFor answers also has a specific
// kind here.
FailureKind KindOfError(unsigned long code) {
  switch (code) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
    case ERROR_DIRECTORY:  // a file on the way: no such folder
      return FailureKind::kNotFound;
    case ERROR_ACCESS_DENIED:  // a read-only file too: Windows says no more
      return FailureKind::kAccessDenied;
    case ERROR_WRITE_PROTECT:
      return FailureKind::kReadOnly;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return FailureKind::kNoSpace;
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_BUSY:
      return FailureKind::kBusy;
    case ERROR_FILE_CORRUPT:
    case ERROR_DISK_CORRUPT:
      return FailureKind::kDamaged;
    case ERROR_CRC:
    case ERROR_IO_DEVICE:
    case ERROR_READ_FAULT:
    case ERROR_WRITE_FAULT:
    case ERROR_GEN_FAILURE:
      return FailureKind::kInputOutput;
    case ERROR_FILENAME_EXCED_RANGE:
      return FailureKind::kPathTooLong;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
      return FailureKind::kOutOfMemory;
    default:
      return FailureKind::kOther;
  }
}

Status ErrorStatus(unsigned long code) {
  return Status::Failure(KindOfError(code), FailureReason(code));
}

// The text is Windows' own "access denied" message, but the kind is kNotAFile, not the
// kAccessDenied that KindOfError gives that code. This lets callers tell a folder in the file's
// place apart from a read-only file.
Status FolderInPlaceStatus() {
  return Status::Failure(FailureKind::kNotAFile, FolderInPlaceReason());
}

std::string FolderInPlaceReason() {
  return WithCure(SystemMessage(ERROR_ACCESS_DENIED),
                  "A folder stands where the file should be: move or rename "
                  "that folder");
}

}  // namespace win32

// On Windows a path is shown exactly as given, unchanged.
std::string DisplayPath(std::string_view path) { return std::string(path); }

}  // namespace platform
