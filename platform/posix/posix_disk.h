// The Linux backend of the Disk: Windows-style paths resolved ignoring
// letter case, folders listed in NTFS order, and the primitives of the
// batch protocol (platform/batching_disk.h) over POSIX calls.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <atomic>
#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/barrier_method.h"
#include "platform/batching_disk.h"
#include "platform/posix/closing_thread.h"
#include "platform/posix/folder_listings.h"
#include "platform/posix/read_ahead.h"

namespace platform {

class PosixDisk : public BatchingDisk {
 public:
  PosixDisk();
  ~PosixDisk() override;
  PosixDisk(const PosixDisk&) = delete;
  PosixDisk& operator=(const PosixDisk&) = delete;

  std::vector<Entry> List(std::string_view pattern) override;
  bool Exists(std::string_view path) override;
  bool CanRead(std::string_view path) override;
  Status Read(std::string_view path, std::string& bytes,
              FileStamp* stamp = nullptr) override;
  bool Stamp(std::string_view path, FileStamp& stamp) override;
  Status Replace(std::string_view path, std::string_view bytes,
                 const std::string* current = nullptr,
                 const FileStamp* currentStamp = nullptr) override;
  Status Copy(std::string_view source, std::string_view destination,
              const std::string* read = nullptr) override;
  Status Remove(std::string_view path) override;
  Status MakeFolder(std::string_view path) override;
  Status Follow(std::string_view path, bool wholePath,
                Destination& where) override;  // posix_follow.cpp
  // In posix_lock.cpp.
  Status Lock(std::string_view path, LockMode mode, LockWait wait,
              std::unique_ptr<HeldLock>& held) override;
  void WillRead(std::vector<std::string> paths) override;

  // How many barriers (syncfs) and single-file or folder flushes
  // (fdatasync, fsync) this disk
  // has made: for the trace test and the benchmark's figures.
  std::size_t flushCalls() const { return flushCalls_; }

 private:
  std::string Resolve(std::string_view path, bool* found = nullptr);
  // `asSpelledNoLink`, when given, is set when the file opened is `path`
  // as spelled and no symbolic link.
  int OpenForReading(std::string_view path, std::string& resolved,
                     bool* asSpelledNoLink = nullptr);
  bool JustRead(std::string_view path, bool needNoLink, struct stat& st,
                std::string& resolved);
  std::string TemporaryNameBeside(const std::string& target);
  Status ReplaceAtomically(std::string_view spelled,
                           const std::string& resolved, std::string_view bytes,
                           mode_t newMode, const struct stat* known,
                           bool knownMissing, bool keepSame,
                           const std::string* current = nullptr,
                           const FileStamp* currentStamp = nullptr);
  // Writes `bytes` to a new temporary beside `target`.
  Status WriteTemporary(const std::string& target, std::string_view bytes,
                        mode_t mode, std::string& temporary, dev_t& device);
  // Makes `files` durable, before their renames or with `afterRenames`
  // after them, each file system by its method; `failed` gets the index of
  // the file to name on failure.
  Status Barrier(std::span<StagedFile* const> files, bool afterRenames,
                 std::size_t& failed);

  Status MakeTemporariesDurable(std::span<StagedFile* const> files,
                                std::size_t& failed) override;
  Status CanReplace(const StagedFile& file, FileStamp& now) override;
  Status ReadTarget(const StagedFile& file, std::string& bytes) override;
  Status MoveIntoPlace(const StagedFile& file) override;
  Status MakeRenamesDurable(std::span<StagedFile* const> files) override;
  void RemoveTemporary(const StagedFile& file) noexcept override;

  // The file the last Read read, while nothing was written since: a
  // Replace or Copy of the file just read takes what fstat said of it
  // instead of asking the disk again (see JustRead).
  struct LastRead {
    std::string spelled;   // the path as the Read spelled it
    std::string resolved;  // the path opened
    struct stat st {};
    bool noLink = false;  // opened as spelled, not through a link
    bool valid = false;
  } lastRead_;

  posix::FolderListings listings_;
  // Forgotten as soon as this disk puts a file in place or removes one.
  posix::ReadAhead readAhead_;
  // Closes the files a commit renamed over (see MoveIntoPlace).
  posix::ClosingThreads closing_;
  // The folder a commit's check last found taking new files, until the
  // next check.
  std::string writableFolder_;
  const std::string process_;  // this process's id, for temporary names
  std::atomic<unsigned> nextTemporary_{0};
  std::size_t flushCalls_ = 0;
  // The barrier of each file system written on, by device: asked once.
  std::unordered_map<std::uint64_t, BarrierMethod> barrierMethods_;
  // The folders this disk made, whose names a barrier that flushes folder
  // by folder must make durable in the folder that holds them.
  std::unordered_set<std::string> madeFolders_;
};

}  // namespace platform
