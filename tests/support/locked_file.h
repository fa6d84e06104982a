// Making a file that the program cannot replace, as a player's install may
// hold one: immutable (chattr +i) for root, who writes read-only files, or
// read-only for an ordinary user. Linux only; undone when the lock goes.
#pragma once

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

namespace testing_support {

class LockedFile {
 public:
  // Locks `file`; locked() says whether that worked (a file system without
  // the immutable flag, or a root without the capability, cannot).
  explicit LockedFile(std::filesystem::path file) : file_(std::move(file)) {
    immutable_ = ::geteuid() == 0;
    locked_ =
        immutable_ ? SetImmutable(true) : ::chmod(file_.c_str(), 0444) == 0;
  }
  ~LockedFile() {
    if (!locked_) return;
    if (immutable_)
      SetImmutable(false);
    else
      ::chmod(file_.c_str(), 0644);
  }
  LockedFile(const LockedFile&) = delete;
  LockedFile& operator=(const LockedFile&) = delete;

  bool locked() const { return locked_; }
  // The reason the system gives for a write refused: EPERM for an
  // immutable file, EACCES for a read-only one.
  std::string reason() const {
    return immutable_ ? "Operation not permitted" : "Permission denied";
  }

 private:
  bool SetImmutable(bool on) const {
    const int fd = ::open(file_.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return false;
    int flags = 0;
    bool done = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (done) {
      flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
      done = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    ::close(fd);
    return done;
  }

  std::filesystem::path file_;
  bool immutable_ = false;
  bool locked_ = false;
};

}  // namespace testing_support
