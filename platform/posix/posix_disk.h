// The POSIX backend of the Disk (Linux, macOS): Windows-style paths resolved
// ignoring letter case, folders listed in NTFS order, atomic replacement.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <atomic>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/disk.h"
#include "platform/posix/folder_listings.h"

namespace platform {

class PosixDisk : public Disk {
 public:
  PosixDisk();
  PosixDisk(const PosixDisk&) = delete;
  PosixDisk& operator=(const PosixDisk&) = delete;

  std::vector<Entry> List(std::string_view pattern) override;
  bool Exists(std::string_view path) override;
  bool CanRead(std::string_view path) override;
  Status Read(std::string_view path, std::string& bytes) override;
  bool Stamp(std::string_view path, FileStamp& stamp) override;
  Status Replace(std::string_view path, std::string_view bytes) override;
  Status Copy(std::string_view source, std::string_view destination) override;
  Status Remove(std::string_view path) override;
  Status MakeFolder(std::string_view path) override;

  // For the backend's own tests: asked once a replacement's temporary file
  // is written, with the path it is to replace ("/" separators, as on
  // disk); true fails the rename that would put it in place, as an I/O
  // error would, so that a test can see the temporary file go.
  void FailRenamesWhen(std::function<bool(const std::string& target)> fault) {
    renameFault_ = std::move(fault);
  }

 private:
  std::string Resolve(std::string_view path, bool* found = nullptr);
  int OpenForReading(std::string_view path, std::string& resolved);
  std::string TemporaryNameBeside(const std::string& target);
  Status ReplaceAtomically(const std::string& resolved, std::string_view bytes,
                           mode_t newMode, const struct stat* known,
                           bool knownMissing, bool keepSame);

  posix::FolderListings listings_;
  const std::string process_;  // this process's id, for temporary names
  std::atomic<unsigned> nextTemporary_{0};
  std::function<bool(const std::string& target)> renameFault_;
};

}  // namespace platform
