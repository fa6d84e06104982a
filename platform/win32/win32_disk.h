// The Windows backend of the Disk: folders listed in NTFS order whatever the
// file system, copies and rewrites that replace files atomically, their
// bytes durable before they are moved into place.
#pragma once

#include <atomic>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/disk.h"

namespace platform {

class Win32Disk : public Disk {
 public:
  Win32Disk();
  ~Win32Disk() override;
  Win32Disk(const Win32Disk&) = delete;
  Win32Disk& operator=(const Win32Disk&) = delete;

  std::vector<Entry> List(std::string_view pattern) override;
  bool Exists(std::string_view path) override;
  bool CanRead(std::string_view path) override;
  Status Read(std::string_view path, std::string& bytes) override;
  bool Stamp(std::string_view path, FileStamp& stamp) override;
  Status Replace(std::string_view path, std::string_view bytes,
                 const std::string* current = nullptr) override;
  Status Copy(std::string_view source, std::string_view destination,
              const std::string* read = nullptr) override;
  Status Remove(std::string_view path) override;
  Status MakeFolder(std::string_view path) override;
  void BeginBatch() override;
  Status CommitBatch(std::string* failedPath) override;
  void AbandonBatch() noexcept override;
  void StageAhead(bool ahead) override { ahead_ = ahead; }
  // In win32_lock.cpp.
  Status Lock(std::string_view path, LockMode mode, LockWait wait,
              std::unique_ptr<HeldLock>& held) override;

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
  // A file written in the batch and not yet in place.
  struct Staged {
    std::string spelled;    // the path as its Replace or Copy spelled it
    std::string target;     // the file it is to replace
    std::string temporary;  // the temporary holding its bytes
    bool ahead = false;     // put in place before the rest (StageAhead)
  };
  bool ahead_ = false;

  std::string TemporaryNameBeside(const std::string& target);
  bool RenameFails(const std::string& target) const;
  // The file `path` reads: a staged temporary when the open batch staged
  // that spelling, else `path` itself.
  std::string ReadPath(std::string_view path) const;
  // The staged write a write to `target` would follow; null when none.
  const Staged* StagedFor(const std::string& target) const;
  Status ReplaceAtomically(const std::string& target, std::string_view bytes,
                           const std::string* current = nullptr);
  // Holds the finished temporary for the commit.
  void Stage(const std::string& spelled, const std::string& target,
             std::string temporary);

  std::string currentFolder_;  // with a final "\", or empty
  std::atomic<unsigned> nextTemporary_{0};
  std::function<bool(const std::string& target)> renameFault_;

  int batchDepth_ = 0;
  std::vector<Staged> staged_;  // in the order they go in place
  std::unordered_map<std::string, std::size_t> stagedBySpelling_;
  // By the target's path folded: Windows paths ignore letter case.
  std::unordered_map<std::string, std::size_t> stagedByTarget_;
};

namespace win32 {

// The system's text for an error code, without the full stop and line
// break Windows ends it with ("Access is denied"): the reason a failed call
// gives.
std::string SystemMessage(unsigned long code);

}  // namespace win32
}  // namespace platform
