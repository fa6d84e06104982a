// The one way tolvex reaches the file system. PosixDisk and Win32Disk are the
// real ones; tests use an in-memory disk and a fault-injecting wrapper.
//
// Paths are Windows paths as the operations form them: "\" (or "/")
// separators, ".." steps kept. Every backend resolves each component
// ignoring ASCII letter case when the exact name is missing (OBJECTS_DP,
// Ships, BUNKER.DP), and a copy, write or removal aimed at a name that exists
// in another case acts on that file and never makes a second one beside it.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/status.h"

namespace platform {

enum class EntryKind {
  kFile,    // a regular file (a link to one counts as one)
  kFolder,  // a folder (a link to one counts as one)
  kOther,   // a device, a pipe, a socket, a dangling link: never a profile
};

struct Entry {
  std::string name;  // the bare name, as the folder spells it
  EntryKind kind = EntryKind::kFile;
  // The entry is a symbolic link (a junction, a reparse point), whatever it
  // leads to: where it really leads is Disk::Follow's to tell.
  bool link = false;
  bool operator==(const Entry&) const = default;
};

// Identifies one version of a file: changes whenever the file is replaced
// or written, so a parsed copy keyed by it is never stale.
struct FileStamp {
  std::uint64_t device = 0, inode = 0, size = 0, modified = 0, changed = 0;
  bool operator==(const FileStamp&) const = default;
};

// Where a path really leads, once the symbolic links (junctions, reparse
// points) on its way are followed: see Disk::Follow.
struct Destination {
  // The last component of the path is itself a link (the first of a chain).
  bool link = false;
  // The absolute path it leads to, as the system names it, every link on
  // the way followed and the "." and ".." steps taken. For a name that leads
  // nowhere yet (missing, or a dangling link), where a file written there
  // would appear. Empty when only the last component was looked at and it
  // is no link.
  std::string real;
};

// ---- One run at a time ------------------------------------------------------

// How a run holds the lock of a work folder: exclusively while it may write,
// shared while it only reads what a writing run would change.
enum class LockMode { kExclusive, kShared };

// What Disk::Lock does when another holder stands in the way.
enum class LockWait {
  kNo,         // fail at once (the front ends' default)
  kUntilFree,  // block until the other holder lets go
};

// A lock that Disk::Lock took; destroying it lets go. The system drops the
// lock by itself when the process ends, however it ends, so a killed run
// never leaves an install locked.
class HeldLock {
 public:
  virtual ~HeldLock() = default;
};

class Disk {
 public:
  virtual ~Disk() = default;

  // The entries of one folder whose names match the last component of
  // `pattern`, as Windows' wildcards match ignoring case: "dir\*.dp",
  // "dir\*." (names without a dot, "." and ".." included), "dir\*.cdp",
  // "dir\~tolvex-*.tmp". In NTFS order: names compared with ASCII letters
  // folded to upper case byte by byte, names equal so by their exact bytes.
  // A last component without a wildcard names one entry, listed alone when
  // it exists. Empty when nothing matches, or the folder is missing or
  // cannot be read. A name holding "\" is never listed.
  virtual std::vector<Entry> List(std::string_view pattern) = 0;

  // Whether `path` names an entry of any kind.
  virtual bool Exists(std::string_view path) = 0;

  // Whether `path` is a regular file that opens for reading.
  virtual bool CanRead(std::string_view path) = 0;

  // The whole of the regular file `path`. Fails for a missing file, a
  // folder, a pipe or a device. `stamp`, when given, gets the stamp of the
  // file read, taken before its bytes (see Replace's `currentStamp`).
  virtual Status Read(std::string_view path, std::string& bytes,
                      FileStamp* stamp = nullptr) = 0;

  // The stamp of the regular file `path`; false when it is missing or not a
  // regular file.
  virtual bool Stamp(std::string_view path, FileStamp& stamp) = 0;

  // Replaces the file `path` (created when missing) with `bytes` atomically:
  // a temporary beside it ("~tolvex-<process>-<n>.tmp", which no wildcard
  // the program or the game lists matches), then one rename, so a reader or
  // a killed process sees the old bytes or the new ones, never a part. A
  // file that already holds exactly `bytes` is left as it is. A read-only
  // file or a folder is refused: at once, or in a batch by its commit
  // (see Durability). A symbolic link stays a link: its target
  // is written. `current`, when given, holds the bytes the caller has just
  // read from `path`: a file that holds `bytes` already is found by
  // comparing with them, without reading it again. `currentStamp`, when
  // given, is the stamp Read gave with those bytes (all zero when there was
  // no file): in a batch, the commit checks just before its first rename
  // that `path` is still that file, and when it is not, hands its bytes now
  // to the batch's keeper (KeepChangedTargets) before replacing it.
  virtual Status Replace(std::string_view path, std::string_view bytes,
                         const std::string* current = nullptr,
                         const FileStamp* currentStamp = nullptr) = 0;

  // Copies the regular file `source` to `destination`, overwriting, the
  // destination replaced as Replace does. `read`, when given, holds the
  // bytes the caller has just read from `source`: a disk may write them
  // instead of reading the file again.
  virtual Status Copy(std::string_view source, std::string_view destination,
                      const std::string* read = nullptr) = 0;

  // Deletes one file; never a folder.
  virtual Status Remove(std::string_view path) = 0;

  // Creates the folder `path`; a name that exists already, of any kind,
  // counts as success.
  virtual Status MakeFolder(std::string_view path) = 0;

  // ---- Durability ----------------------------------------------------------
  //
  // A power cut or a crash of the machine loses what the file system has not
  // yet written to the device, bytes and renames alike: a file renamed into
  // place before its bytes reached the device can come back empty or short.
  // So a file put in place by rename (a live profile, a backup copy, the
  // state file) always holds durable bytes when it is renamed. Flushing waits
  // for the device, so a run's writes go in a batch: every temporary written
  // first, one barrier makes them all durable, the renames follow in order,
  // and a second barrier makes the renames durable.
  //
  // Outside a batch, Replace and Copy flush their temporary before renaming
  // it (a file without bytes has nothing to flush), and the rename becomes
  // durable with the next barrier: what must be durable goes in a batch.
  //
  // A batch that cannot finish changes nothing where that can be known
  // beforehand: a Replace or Copy in a batch stages its file even over a
  // target it could not replace (a read-only or immutable file, a folder),
  // and the commit, before its first rename, checks that every target can
  // be replaced (an existing one opens for writing; a new one's folder can
  // be written). When one cannot, nothing is put in place; nor when a
  // folder refused a temporary of the batch, or MakeFolder within it failed
  // for want of permission. Outside a batch such a target is refused at
  // once.

  // From now on Replace and Copy write and close their temporaries but hold
  // the renames that would put them in place, until CommitBatch; a batch
  // begun inside another joins it. Within a batch, Read, Stamp, CanRead and
  // Exists of a path spelled exactly as a staged Replace or Copy spelled it
  // see the staged file, and Replace compares with it; List does not show a
  // staged file under its new name. Remove and MakeFolder act at once.
  virtual void BeginBatch() = 0;

  // Ends the batch (the outermost one: an inner one only returns ok): makes
  // every staged temporary durable, checks every target (see above, and
  // Replace's `currentStamp`), puts them in place in the order they
  // were staged (those staged ahead first, see StageAhead), then makes
  // those renames durable, so that once it returns
  // ok everything the batch wrote is on the device. A failure stops it
  // there: a failed first barrier or a target that cannot be replaced, or
  // a keeper that fails, puts nothing in place; a failed rename
  // puts nothing after it in place; every temporary not put in place is
  // removed, and the renames made are still made durable. `failedPath`,
  // when given, gets the path of the file that could not be written, as its
  // Replace or Copy spelled it.
  virtual Status CommitBatch(std::string* failedPath) = 0;

  // Ends the batch without putting anything in place: every staged
  // temporary is removed. For a batch that cannot be committed.
  virtual void AbandonBatch() noexcept = 0;

  // While set, files staged go ahead of the rest of the batch: the commit
  // puts them in place first, then passes a barrier, so that they are on
  // the device, names included, before any other file of the batch is put
  // in place. For a file that must survive what another file of the batch
  // does: the kept copy of a changed profile before the profile is
  // replaced, the backup's copies before the state file records them. No
  // file system promises that renames reach the device in the order made.
  // A file staged again after it was staged behind the rest stays behind.
  virtual void StageAhead(bool ahead) = 0;

  // What the commit of the open batch calls for a file staged by a Replace
  // given a `currentStamp`, when that file is no longer the one stamped (an
  // edit saved while the run went on): `spelled` is the path as the Replace
  // spelled it, `bytes` the file's bytes now. It may stage files (those it
  // stages go ahead, see StageAhead: a kept copy of the bytes); they are
  // made durable and put in place before the file is replaced. A failure
  // ends the commit with nothing put in place. Set within a batch, for that
  // batch alone; without one, the file is replaced as staged.
  using ChangedTargetKeeper =
      std::function<Status(std::string_view spelled, std::string_view bytes)>;
  virtual void KeepChangedTargets(ChangedTargetKeeper keeper) = 0;

  // Where `path` leads (see Destination). With `wholePath`, every component
  // is followed and `real` always set. Without it, only a last component
  // that is a link is followed: one look for a name that is none, so a
  // caller that knows where the folder leads can tell where each name in it
  // does cheaply. Fails when it cannot be told: a loop of links, a folder
  // that cannot be searched.
  virtual Status Follow(std::string_view path, bool wholePath,
                        Destination& where) = 0;

  // Takes the lock that the file `path` stands for, one per work folder, so
  // that one run at a time writes an install: a lock the system drops when
  // the holder's process dies (never a mark a crash leaves behind). An
  // exclusive lock makes the file, empty, when it is missing; no wildcard
  // the program lists may match its name. A shared lock never makes it: a
  // missing file is a lock no run has ever held exclusively, and it is held
  // without one. Two Lock calls conflict whoever makes them, this process
  // included: exclusive against any other, shared against exclusive. On
  // success `held` holds the lock; on failure it is left empty, and the
  // failure is of the kind kBusy when another holder stood in the way
  // rather than the file failing to open.
  virtual Status Lock(std::string_view path, LockMode mode, LockWait wait,
                      std::unique_ptr<HeldLock>& held) = 0;

  // The files the caller is about to Read, in the order it will: a disk
  // may read them ahead, on a thread of its own, and hand each over when
  // its Read comes. A hint that changes no result: a Read of a file that
  // changed on the disk's own writes since is read anew, and one the
  // caller reads out of order, or not at all, costs nothing but the read
  // ahead. Each call replaces the last.
  virtual void WillRead(std::vector<std::string> paths) { (void)paths; }
};

// Files staged ahead (see Disk::StageAhead) for the lifetime of a scope.
class StagedAhead {
 public:
  explicit StagedAhead(Disk& disk) : disk_(disk) { disk.StageAhead(true); }
  ~StagedAhead() { disk_.StageAhead(false); }
  StagedAhead(const StagedAhead&) = delete;
  StagedAhead& operator=(const StagedAhead&) = delete;

 private:
  Disk& disk_;
};

// A batch for the lifetime of a scope: begun on construction, committed by
// Commit(), or by the destructor when a failure or an exception leaves the
// scope first, so that what a run staged before it failed is in place
// before the failure is shown.
class DiskBatch {
 public:
  explicit DiskBatch(Disk& disk) : disk_(&disk) { disk.BeginBatch(); }
  ~DiskBatch() {
    if (!disk_) return;
    try {
      (void)disk_->CommitBatch(nullptr);
    } catch (...) {
      disk_->AbandonBatch();
    }
  }
  DiskBatch(const DiskBatch&) = delete;
  DiskBatch& operator=(const DiskBatch&) = delete;

  // Commits once; a second call returns ok. Should the commit throw (out of
  // memory), the batch is abandoned: nothing stays staged.
  Status Commit(std::string* failedPath = nullptr) {
    Disk* disk = disk_;
    disk_ = nullptr;
    if (!disk) return Status();
    try {
      return disk->CommitBatch(failedPath);
    } catch (...) {
      disk->AbandonBatch();
      throw;
    }
  }

  // Ends the batch without putting anything in place, for a run that finds
  // before it finishes that it must change nothing; the destructor then
  // commits nothing.
  void Abandon() noexcept {
    if (disk_) disk_->AbandonBatch();
    disk_ = nullptr;
  }

 private:
  Disk* disk_;
};

}  // namespace platform
