// Paths shown in the POSIX form, and the reasons of failed calls with their
// usual cures. Cures end without a full stop, as the reasons do.
#include "platform/posix/system_text.h"

#include <cerrno>
#include <cstring>
#include <vector>

#include "platform/display_path.h"

namespace platform {
namespace posix {
namespace {

const char* CureFor(int error) {
  switch (error) {
    case EACCES:
      return "Make the file and its folder writable for your user (chmod "
             "u+w), or run tolvex as the user who owns the game";
    case EPERM:
      return "The file may be immutable (lsattr shows an i): clear that with "
             "chattr -i, as root";
    case EROFS:
      return "The game is on a read-only file system: mount it read-write, "
             "or copy the game to a writable disk";
    case ENOSPC:
      return "The disk is full: free some space, then run the command again";
    case EDQUOT:
      return "Your disk quota is used up: free some space, then run the "
             "command again";
    case EISDIR:
      return "A folder stands where the file should be: move or rename that "
             "folder";
    case ENOTDIR:
      return "A file stands where a folder should be: move or rename that "
             "file";
    default:
      return nullptr;
  }
}

}  // namespace

FailureKind KindOfError(int error) {
  switch (error) {
    case ENOENT:
    case ENOTDIR:  // a file on the way: no such folder
      return FailureKind::kNotFound;
    case EACCES:
      return FailureKind::kAccessDenied;
    case EPERM:  // an immutable or append-only file, as the cure says
    case EROFS:
      return FailureKind::kReadOnly;
    case ENOSPC:
    case EDQUOT:
      return FailureKind::kNoSpace;
    case EISDIR:
      return FailureKind::kNotAFile;
    case EBUSY:
    case ETXTBSY:
    case EAGAIN:  // a lock taken without waiting; EWOULDBLOCK on Linux
    case EDEADLK:
      return FailureKind::kBusy;
    case EBADMSG:  // a checksum that does not match (ext4, btrfs)
#ifdef EUCLEAN
    case EUCLEAN:  // a file system that needs checking
#endif
      return FailureKind::kDamaged;
    case EIO:
      return FailureKind::kInputOutput;
    case ENAMETOOLONG:
      return FailureKind::kPathTooLong;
    case ENOMEM:
      return FailureKind::kOutOfMemory;
    default:
      return FailureKind::kOther;
  }
}

Status ErrorStatus(int error, int cause) {
  return Status::Failure(KindOfError(cause != 0 ? cause : error),
                         FailureReason(error, cause));
}

std::string FailureReason(int error, int cause) {
  std::string reason = std::strerror(error);
  if (const char* cure = CureFor(cause != 0 ? cause : error)) {
    reason += '\n';
    reason += cure;
  }
  return reason;
}

}  // namespace posix

std::string DisplayPath(std::string_view path) {
  const bool absolute = !path.empty() && (path[0] == '/' || path[0] == '\\');
  std::vector<std::string_view> steps;
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t end = path.find_first_of("/\\", start);
    if (end == std::string_view::npos) end = path.size();
    const std::string_view step = path.substr(start, end - start);
    start = end + 1;
    if (step.empty() || step == ".") continue;
    if (step == "..") {
      if (!steps.empty() && steps.back() != "..") {
        steps.pop_back();
        continue;
      }
      if (absolute) continue;  // "/.." is "/"
    }
    steps.push_back(step);
  }
  if (steps.empty()) return absolute ? "/" : ".";
  std::string shown;
  for (std::size_t i = 0; i < steps.size(); ++i) {
    if (i > 0 || absolute) shown += '/';
    shown += steps[i];
  }
  return shown;
}

}  // namespace platform
