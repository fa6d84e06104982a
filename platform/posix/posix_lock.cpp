// PosixDisk's lock of a work folder: an open-file-description lock (a
// flock where the system has none) on the lock file, which the kernel drops
// with the last descriptor, so a killed run never leaves one behind.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <string>

#include "platform/posix/posix_disk.h"
#include "platform/posix/system_text.h"

namespace platform {
namespace {

class PosixHeldLock : public HeldLock {
 public:
  explicit PosixHeldLock(int fd) : fd_(fd) {}
  // Closing the descriptor lets the lock go.
  ~PosixHeldLock() override {
    if (fd_ >= 0) ::close(fd_);
  }
  PosixHeldLock(const PosixHeldLock&) = delete;
  PosixHeldLock& operator=(const PosixHeldLock&) = delete;

 private:
  int fd_;  // -1 for a shared lock held without a file
};

// flock's lock of `fd`; 0 or the reason.
int FlockDescriptor(int fd, LockMode mode, LockWait wait) {
  int operation = mode == LockMode::kExclusive ? LOCK_EX : LOCK_SH;
  if (wait == LockWait::kNo) operation |= LOCK_NB;
  for (;;) {
    if (::flock(fd, operation) == 0) return 0;
    if (errno != EINTR) return errno;
  }
}

// Locks the whole of `fd`; 0 or the reason. Interrupted waits go on.
int LockDescriptor(int fd, LockMode mode, LockWait wait) {
#ifdef F_OFD_SETLK
  // Open-file-description locks conflict between two opens of the file even
  // in one process, and reach the server of a network file system.
  for (;;) {
    struct flock range {};
    range.l_type = mode == LockMode::kExclusive ? F_WRLCK : F_RDLCK;
    range.l_whence = SEEK_SET;
    if (::fcntl(fd, wait == LockWait::kUntilFree ? F_OFD_SETLKW : F_OFD_SETLK,
                &range) == 0)
      return 0;
    if (errno == EINTR) continue;
    // A file system that keeps no such locks may still keep flock's.
    if (errno != EINVAL && errno != ENOLCK && errno != ENOSYS &&
        errno != EOPNOTSUPP)
      return errno;
    break;
  }
#endif
  return FlockDescriptor(fd, mode, wait);
}

}  // namespace

Status PosixDisk::Lock(std::string_view path, LockMode mode, LockWait wait,
                       std::unique_ptr<HeldLock>& held) {
  held.reset();
  const std::string resolved = Resolve(path);
  const bool exclusive = mode == LockMode::kExclusive;
  int fd = exclusive
               ? ::open(resolved.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644)
               : ::open(resolved.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    const int error = errno;
    // No run ever held the exclusive lock where there is no lock file.
    if (!exclusive && error == ENOENT) {
      held = std::make_unique<PosixHeldLock>(-1);
      return {};
    }
    return posix::ErrorStatus(error);
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return Status::Failure(FailureKind::kNotAFile, "Not a regular file");
  }
  if (const int error = LockDescriptor(fd, mode, wait); error != 0) {
    ::close(fd);
    if (error == EAGAIN || error == EACCES || error == EWOULDBLOCK)
      return Status::Failure(FailureKind::kBusy, "Held by another run");
    return posix::ErrorStatus(error);
  }
  held = std::make_unique<PosixHeldLock>(fd);
  return {};
}

}  // namespace platform
