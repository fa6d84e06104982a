// The batch protocol of every Disk, written once above the backends: what a
// batch stages and how it is found again, files staged ahead, the order of
// the renames and the barriers between them, and what a failed or abandoned
// commit leaves. A backend derives from BatchingDisk and supplies the
// primitives it rests on: make a set of temporaries durable, check that a
// target can be replaced, move one into place, make a set of renames
// durable, remove one.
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
  void KeepChangedTargets(ChangedTargetKeeper keeper) final {
    if (InBatch()) keeper_ = std::move(keeper);
  }

  // The primitives of a commit, as a test names the one it fails.
  enum class Primitive {
    kTemporariesDurable,  // the barrier before the renames
    kCheckTarget,         // whether a target can be replaced, before them
    kMoveIntoPlace,       // one rename, in a batch or alone
    kRenamesDurable,      // a barrier after renames
  };
  using PrimitiveFault =
      std::function<bool(Primitive primitive, const std::string& target)>;
  // For tests: asked before each primitive with the path of the file it is
  // for ("/" separators on every system; for a barrier, the first file of
  // its set); true fails that primitive, which then does nothing, as an I/O
  // error would, so that a test can see what the commit leaves. Empty:
  // nothing fails.
  void FailPrimitivesWhen(PrimitiveFault fault) {
    primitiveFault_ = std::move(fault);
  }
  // The same for the renames alone.
  void FailRenamesWhen(std::function<bool(const std::string& target)> fault) {
    if (!fault) return FailPrimitivesWhen({});
    FailPrimitivesWhen([fault = std::move(fault)](Primitive primitive,
                                                  const std::string& target) {
      return primitive == Primitive::kMoveIntoPlace && fault(target);
    });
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
    // The stamp of the target as the caller read it (Replace's
    // `currentStamp`), when it gave one.
    bool stamped = false;
    FileStamp read{};
    // Set by the commit: the last rename of its part (those ahead, or the
    // rest) on its file system, for a backend that makes that one durable
    // as it is made.
    bool lastOfPart = false;
    // Set by the commit's check: no file stood at the target then, so the
    // rename replaces nothing a backend would have to free.
    bool targetAbsent = false;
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
  // A write of the open batch that failed because the folder of its target
  // refused its temporary, or a folder it needs that could not be made
  // (`why` of the access-denied, read-only or not-a-file kind): the batch
  // cannot finish, so its commit puts nothing in place and fails with the
  // first such failure, naming `spelled`.
  // Other failures (a missing folder, a full disk) leave the commit as it
  // is. The caller still returns `why`.
  void RefuseCommitIfUnwritable(std::string_view spelled, const Status& why);
  // The test hook of FailPrimitivesWhen: a failure to return instead of
  // making `primitive` for `target`, or ok. A backend asks it before a move
  // made outside a batch.
  Status InjectedFault(Primitive primitive, std::string_view target) const;
  Status InjectedRenameFault(std::string_view target) const {
    return InjectedFault(Primitive::kMoveIntoPlace, target);
  }

  // ---- The primitives ------------------------------------------------------

  // Makes every one of `files`' temporaries durable, bytes and names,
  // before any is renamed (the first barrier). A backend may note each
  // file's file system here. On failure, `failed` gets the index of the
  // file to name.
  virtual Status MakeTemporariesDurable(std::span<StagedFile* const> files,
                                        std::size_t& failed) = 0;
  // Whether `file`'s target can be replaced, asked of every target before
  // the first rename: an existing target opens for writing, without
  // truncating it (refused for a read-only or immutable file, or a folder
  // in its place); for a new one, its folder can be written. `now` gets the
  // target's stamp, all zero when there is none.
  virtual Status CanReplace(const StagedFile& file, FileStamp& now) = 0;
  // The bytes of `file`'s target as it is now (not the staged temporary).
  virtual Status ReadTarget(const StagedFile& file, std::string& bytes) = 0;
  // Renames one temporary over its target.
  virtual Status MoveIntoPlace(const StagedFile& file) = 0;
  // Makes the renames of `files`, all made, durable (the barrier after
  // them).
  virtual Status MakeRenamesDurable(std::span<StagedFile* const> files) = 0;
  // Removes a temporary that will not be put in place.
  virtual void RemoveTemporary(const StagedFile& file) noexcept = 0;

 private:
  // MakeRenamesDurable, unless a test fails it.
  Status RenamesDurable(std::span<StagedFile* const> files);
  // MakeTemporariesDurable, unless a test fails it.
  Status TemporariesDurable(std::span<StagedFile* const> files,
                            std::size_t& failed);
  // Checks the targets of the files staged from `from` on, and hands those
  // changed since they were stamped to the keeper; what it stages is made
  // durable and checked in turn. On failure, `failed` gets the index in
  // staged_ of the file to name.
  Status CheckTargets(std::size_t from, std::size_t& failed);

  bool ahead_ = false;
  int batchDepth_ = 0;
  std::vector<StagedFile> staged_;  // in the order they were staged
  // The latest staged file of each spelling, of each target key and of each
  // new file's key.
  std::unordered_map<std::string, std::size_t> stagedBySpelling_;
  std::unordered_map<std::string, std::size_t> stagedByTarget_;
  std::unordered_map<std::string, std::size_t> stagedNewByKey_;
  PrimitiveFault primitiveFault_;
  ChangedTargetKeeper keeper_;
  // The first write refused for want of a writable folder (see
  // RefuseCommitIfUnwritable); empty `refusedPath_` when none.
  std::string refusedPath_;
  Status refused_;
};

}  // namespace platform
