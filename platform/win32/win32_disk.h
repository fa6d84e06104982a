// The Windows backend of the Disk: folders listed in NTFS order whatever the
// file system, copies and rewrites that replace files atomically.
#pragma once

#include <atomic>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/disk.h"

namespace platform {

class Win32Disk : public Disk {
 public:
  Win32Disk();
  Win32Disk(const Win32Disk&) = delete;
  Win32Disk& operator=(const Win32Disk&) = delete;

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
  // is written, with the path it is to replace ("/" separators, as the
  // POSIX backend gives it); true fails the move that would put it in
  // place, as an I/O error would, so that a test can see the temporary go.
  void FailRenamesWhen(std::function<bool(const std::string& target)> fault) {
    renameFault_ = std::move(fault);
  }

 private:
  // `path` as the system's calls take it (see the definition).
  std::string Native(std::string_view path) const;
  std::string TemporaryNameBeside(const std::string& target);
  bool RenameFails(const std::string& target) const;
  Status ReplaceAtomically(const std::string& target, std::string_view bytes);

  std::string currentFolder_;  // with a final "\", or empty
  std::atomic<unsigned> nextTemporary_{0};
  std::function<bool(const std::string& target)> renameFault_;
};

namespace win32 {

// The system's text for an error code, without the full stop and line
// break Windows ends it with ("Access is denied"): the reason a failed call
// gives.
std::string SystemMessage(unsigned long code);

}  // namespace win32
}  // namespace platform
