// The POSIX backend of the Disk (Linux, macOS): Windows-style paths resolved
// ignoring letter case, folders listed in NTFS order, atomic replacement of
// files whose bytes are durable before they are renamed into place.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <atomic>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/disk.h"
#include "platform/posix/folder_listings.h"

namespace platform {

class PosixDisk : public Disk {
 public:
  PosixDisk();
  ~PosixDisk() override;
  PosixDisk(const PosixDisk&) = delete;
  PosixDisk& operator=(const PosixDisk&) = delete;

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
  // In posix_lock.cpp.
  Status Lock(std::string_view path, LockMode mode, LockWait wait,
              std::unique_ptr<HeldLock>& held) override;

  // How many barriers (syncfs, or fsync where there is none) and single-file
  // flushes (fdatasync) this disk has made: for the trace test and the
  // benchmark's figures.
  std::size_t flushCalls() const { return flushCalls_; }

  // For the backend's own tests: asked once a replacement's temporary file
  // is written, with the path it is to replace ("/" separators, as on
  // disk); true fails the rename that would put it in place, as an I/O
  // error would, so that a test can see the temporary file go.
  void FailRenamesWhen(std::function<bool(const std::string& target)> fault) {
    renameFault_ = std::move(fault);
  }

 private:
  // A file written in the batch and not yet in place.
  struct Staged {
    std::string spelled;    // the path as its Replace or Copy spelled it
    std::string target;     // the file it is to replace, as on disk
    std::string temporary;  // the temporary holding its bytes
    dev_t device = 0;       // the file system both are on
    bool ahead = false;     // put in place before the rest (StageAhead)
  };
  bool ahead_ = false;

  std::string Resolve(std::string_view path, bool* found = nullptr);
  int OpenForReading(std::string_view path, std::string& resolved);
  std::string TemporaryNameBeside(const std::string& target);
  // The staged file `path` names in the open batch, spelled as staged; null
  // when there is none.
  const Staged* StagedAt(std::string_view path) const;
  Status ReplaceAtomically(std::string_view spelled,
                           const std::string& resolved, std::string_view bytes,
                           mode_t newMode, const struct stat* known,
                           bool knownMissing, bool keepSame,
                           const std::string* current = nullptr);
  // Writes `bytes` to a new temporary beside `target`.
  Status WriteTemporary(const std::string& target, std::string_view bytes,
                        mode_t mode, std::string& temporary, dev_t& device);
  // Renames the temporary over `target` (the tests' fault hook first).
  Status PutInPlace(const std::string& temporary, const std::string& target);
  // Makes `files` durable: their temporaries (before the renames), or with
  // `folders` their renames.
  Status Barrier(const std::vector<const Staged*>& files, bool folders);

  posix::FolderListings listings_;
  const std::string process_;  // this process's id, for temporary names
  std::atomic<unsigned> nextTemporary_{0};
  std::function<bool(const std::string& target)> renameFault_;

  int batchDepth_ = 0;
  std::vector<Staged> staged_;  // in the order they go in place
  // The latest staged file of each spelling, of each target, and, for a
  // target that did not exist, of its folder and name folded (so that a
  // second write in another letter case finds it, as it would find the file).
  std::unordered_map<std::string, std::size_t> stagedBySpelling_;
  std::unordered_map<std::string, std::size_t> stagedByTarget_;
  std::unordered_map<std::string, std::size_t> stagedNewByFoldedName_;
  std::size_t flushCalls_ = 0;
};

}  // namespace platform
