// The Windows backend of the Disk: folders listed in NTFS order whatever the
// file system, copies and rewrites that replace files atomically, and the
// primitives of the batch protocol (platform/batching_disk.h).
#pragma once

#include <atomic>
#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/barrier_method.h"
#include "platform/batching_disk.h"

namespace platform {

class Win32Disk : public BatchingDisk {
 public:
  Win32Disk();
  ~Win32Disk() override;
  Win32Disk(const Win32Disk&) = delete;
  Win32Disk& operator=(const Win32Disk&) = delete;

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
                Destination& where) override;  // win32_follow.cpp
  // In win32_lock.cpp.
  Status Lock(std::string_view path, LockMode mode, LockWait wait,
              std::unique_ptr<HeldLock>& held) override;

 private:
  // `path` as the system's calls take it (see the definition).
  std::string Native(std::string_view path) const;
  std::string TemporaryNameBeside(const std::string& target);
  // The file `path` reads: a staged temporary when the open batch staged
  // that spelling, else `path` itself.
  std::string ReadPath(std::string_view path) const;
  Status ReplaceAtomically(const std::string& target, std::string_view bytes,
                           const std::string* current = nullptr,
                           const FileStamp* currentStamp = nullptr);
  // Holds the finished temporary for the commit; a staged file is found
  // by its target's path folded, as Windows paths ignore letter case.
  void StageTemporary(const std::string& target, std::string temporary,
                      const FileStamp* currentStamp = nullptr);

  Status MakeTemporariesDurable(std::span<StagedFile* const> files,
                                std::size_t& failed) override;
  Status CanReplace(const StagedFile& file, FileStamp& now) override;
  Status ReadTarget(const StagedFile& file, std::string& bytes) override;
  Status MoveIntoPlace(const StagedFile& file) override;
  Status MakeRenamesDurable(std::span<StagedFile* const> files) override;
  void RemoveTemporary(const StagedFile& file) noexcept override;
  // Whether the move of `file` is written through: the last of its part on
  // its volume, or any on a volume flushed file by file.
  bool WritesThrough(const StagedFile& file) const;

  std::string currentFolder_;  // with a final "\", or empty
  std::atomic<unsigned> nextTemporary_{0};
  // The barrier of each volume written on, by serial number: asked once.
  std::unordered_map<std::uint64_t, BarrierMethod> barrierMethods_;
};

namespace win32 {

// The system's text for an error code, without the full stop and line
// break Windows ends it with ("Access is denied"): the reason a failed call
// gives.
std::string SystemMessage(unsigned long code);

}  // namespace win32
}  // namespace platform
