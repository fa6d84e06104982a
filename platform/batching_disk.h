// The batch protocol of every Disk, written once above the backends: what a
// batch stages and how it is found again, files staged ahead, the order of
// the renames and the barriers between them, and what a failed or abandoned
// commit leaves. A backend derives from BatchingDisk and supplies the
// primitives it rests on: make a set of temporaries durable, move one into
// place, make a set of renames durable, remove one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/disk.h"

namespace platform {

class BatchingDisk : public Disk {
 public:
  void BeginBatch() final { ++batchDepth_; }
  Status CommitBatch(std::string* failedPath) final;
  void AbandonBatch() noexcept final;
  void StageAhead(bool ahead) final { ahead_ = ahead; }

  // For the backends' own tests: asked before a temporary is moved into
  // place, in a batch or alone, with the path it is to replace ("/"
  // separators on every system); true fails that move, as an I/O error
  // would, so that a test can see what a failed rename leaves.
  void FailRenamesWhen(std::function<bool(const std::string& target)> fault) {
    renameFault_ = std::move(fault);
  }

 protected:
  // A file written in the open batch and not yet in place.
  struct StagedFile {
    std::string spelled;  // the path as its Replace or Copy spelled it
    std::string target;   // the file it is to replace, as the backend names it
    std::string temporary;  // the temporary beside it, holding its bytes
    // The file system both are on, for a backend that makes each durable
    // once (0 until the backend knows it).
    std::uint64_t fileSystem = 0;
    bool ahead = false;  // put in place before the rest (StageAhead)
    // Set by the commit: the last rename of its part (those ahead, or the
    // rest) on its file system, for a backend that makes that one durable
    // as it is made.
    bool lastOfPart = false;
  };

  // A derived disk's destructor calls AbandonBatch: its primitives remove
  // what an unfinished batch left.
  BatchingDisk() = default;

  // Whether a batch is open: a write is then staged, not put in place.
  bool InBatch() const { return batchDepth_ > 0; }
  // The file the open batch staged under exactly this spelling; null when
  // none. Reads, stamps and tests for a name see it.
  const StagedFile* StagedAt(std::string_view spelled) const;
  // The latest file staged for the target of this key (the backend's
  // choice: the target itself, or its name folded where names ignore
  // letter case); null when none. A second write to it follows that one.
  const StagedFile* StagedFor(std::string_view targetKey) const;
  // The latest file staged for a target that did not exist yet, by the key
  // the backend gave it (its folder and name folded), so that a second
  // write in another letter case finds the first; null when none.
  const StagedFile* StagedNew(std::string_view newFileKey) const;
  // Holds a finished temporary for the commit, ahead when StageAhead is set
  // and no earlier write of the same target stays behind. `newFileKey`,
  // when not empty, names a target that did not exist (see StagedNew).
  void Stage(StagedFile file, std::string targetKey,
             std::string newFileKey = {});
  // The test hook of FailRenamesWhen, for a move made outside a batch:
  // a failure to return instead of moving, or ok.
  Status InjectedRenameFault(std::string_view target) const;

  // ---- The primitives ------------------------------------------------------

  // Makes every one of `files`' temporaries durable, bytes and names,
  // before any is renamed (the first barrier). A backend may note each
  // file's file system here. On failure, `failed` gets the index of the
  // file to name.
  virtual Status MakeTemporariesDurable(std::span<StagedFile* const> files,
                                        std::size_t& failed) = 0;
  // Renames one temporary over its target.
  virtual Status MoveIntoPlace(const StagedFile& file) = 0;
  // Makes the renames of `files`, all made, durable (the barrier after
  // them).
  virtual Status MakeRenamesDurable(std::span<StagedFile* const> files) = 0;
  // Removes a temporary that will not be put in place.
  virtual void RemoveTemporary(const StagedFile& file) noexcept = 0;

 private:
  bool ahead_ = false;
  int batchDepth_ = 0;
  std::vector<StagedFile> staged_;  // in the order they were staged
  // The latest staged file of each spelling, of each target key and of each
  // new file's key.
  std::unordered_map<std::string, std::size_t> stagedBySpelling_;
  std::unordered_map<std::string, std::size_t> stagedByTarget_;
  std::unordered_map<std::string, std::size_t> stagedNewByKey_;
  std::function<bool(const std::string& target)> renameFault_;
};

}  // namespace platform
