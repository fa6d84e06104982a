// A Disk held in memory, for tests: folders, files and devices under one
// root, following the rules the real backends follow.
//
// Paths are resolved as the backends resolve them: "\" or "/" separators,
// "." and ".." steps taken by name (as Windows does), every component
// matched ignoring ASCII letter case. There is no current folder: a
// relative path starts at the root, like an absolute one; "C:" is a folder
// like any other. Names that fold alike cannot both exist, as on NTFS.
// Listings come in NTFS order, with "." and ".." for "*."; a device is
// listed as kOther and never read. A read-only file refuses Replace and
// Copy over it (in a batch, at its commit); Remove deletes it, as the POSIX
// backend does. Every write
// gives the file a new stamp; Replace with the bytes a file holds leaves it
// as it is. A reason text is the one the POSIX backend gives.
//
// Batches are the backends' own protocol (platform/batching_disk.h) over
// primitives modelled here: temporaries ("~tolvex-<n>.tmp") beside their
// targets, renamed in at the commit. And the disk knows what is durable, so
// that a test can see what a power cut would leave (AfterPowerCut). Nothing the
// disk holds is durable until a barrier or Sync: a test that cuts power calls
// Sync once the game is set up.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/batching_disk.h"

namespace testing_support {

class MemoryDisk : public platform::BatchingDisk {
 public:
  MemoryDisk();

  std::vector<platform::Entry> List(std::string_view pattern) override;
  bool Exists(std::string_view path) override;
  bool CanRead(std::string_view path) override;
  platform::Status Read(std::string_view path, std::string& bytes,
                        platform::FileStamp* stamp = nullptr) override;
  bool Stamp(std::string_view path, platform::FileStamp& stamp) override;
  platform::Status Replace(
      std::string_view path, std::string_view bytes,
      const std::string* current = nullptr,
      const platform::FileStamp* currentStamp = nullptr) override;
  platform::Status Copy(std::string_view source, std::string_view destination,
                        const std::string* read = nullptr) override;
  platform::Status Remove(std::string_view path) override;
  platform::Status MakeFolder(std::string_view path) override;
  // This disk holds no links: a path leads to itself, named by its folded
  // key ("C:\GAMES\CFS2\OBJECTS_DP\BUNKER.DP"), ".." steps taken.
  platform::Status Follow(std::string_view path, bool wholePath,
                          platform::Destination& where) override;
  // Locks as the system keeps them, beside the files (no file is made): a
  // second Lock taken by a test is another process's, and destroying it is
  // that process ending. See memory_lock.cpp.
  platform::Status Lock(std::string_view path, platform::LockMode mode,
                        platform::LockWait wait,
                        std::unique_ptr<platform::HeldLock>& held) override;
  // Called while Lock waits for a lock held elsewhere, as the other holder's
  // run going on; a wait it does not end fails, as a wait for ever would.
  void WhileWaitingForLock(std::function<void()> other) {
    whileWaitingForLock_ = std::move(other);
  }

  // ---- Power cuts -------------------------------------------------------

  // How the disk's own writes reach the device.
  enum class Flushing {
    // As the backends write: a temporary alone is flushed before its
    // rename; a batch's temporaries are made durable by one barrier, its
    // renames by another.
    kBarriers,
    // As the backends wrote before they flushed anything: every write
    // renamed into place at once, batches or not, and nothing flushed.
    kNone,
  };
  void SetFlushing(Flushing flushing) { flushing_ = flushing; }

  // What a power cut keeps of what was not made durable.
  enum class PowerCut {
    // Nothing: every byte and every change of names since the last barrier
    // is gone.
    kAllLost,
    // Every change of names (a journal committed them), but no byte that
    // was not flushed: a file renamed into place before its bytes were
    // flushed comes back empty. Cut after each step, this covers every
    // prefix of the changes of names a journal could have committed.
    kNamesKept,
    // Of what changed since the last barrier, the last rename of a commit
    // alone, with the bytes flushed before it: a file system that does not
    // keep renames in the order they were made.
    kLastRenameOnly,
  };
  // The disk as it would be found after a power cut now: a new disk whose
  // every entry is durable.
  MemoryDisk AfterPowerCut(PowerCut cut) const;
  // Makes everything on the disk durable, as `sync` does.
  void Sync();
  // Called after every step that changes the disk: each call that writes,
  // and within a commit each barrier and each rename. None by default.
  void OnEveryStep(std::function<void()> observer) {
    observer_ = std::move(observer);
  }
  // How many barriers and single-file flushes the disk has made.
  std::size_t flushCalls() const { return flushCalls_; }

  // ---- Setting up and looking (what another program would do) ----------

  // Writes the file, making every missing folder on the way; an existing
  // file keeps its spelling and read-only flag and gets a new stamp.
  void WriteFile(std::string_view path, std::string_view bytes);
  // Makes every missing folder of the path.
  void MakeFolders(std::string_view path);
  // A device (or a pipe): listed as kOther, never read or stamped.
  void MakeDevice(std::string_view path);
  // Sets or clears a file's read-only flag.
  void SetReadOnly(std::string_view path, bool readOnly = true);
  // Removes an entry of any kind, with everything below a folder.
  void Erase(std::string_view path);

  // The bytes of a file; "" for anything else (FileExists tells).
  std::string FileText(std::string_view path) const;
  bool FileExists(std::string_view path) const;
  bool FolderExists(std::string_view path) const;

  // One entry as the disk holds it.
  struct Item {
    std::string path;  // full path as spelled, "\" separators
    platform::EntryKind kind = platform::EntryKind::kFile;
    std::string bytes;  // a file's
    bool readOnly = false;
    bool operator==(const Item&) const = default;
  };
  // Every entry below the root, a folder before what it holds, in NTFS
  // order within a folder.
  std::vector<Item> Everything() const;
  // The names a folder holds, as spelled, in NTFS order; "." and ".." left
  // out. Empty when it is no folder.
  std::vector<std::string> Names(std::string_view folder) const;

 private:
  // One entry. Kept flat, by the folded full path ("GAME\OBJECTS_DP\A.DP";
  // "" is the root), so that a later model of what is durable can keep a
  // second such map.
  struct Node {
    platform::EntryKind kind = platform::EntryKind::kFile;
    std::string name;  // the last component as spelled
    std::string bytes;
    bool readOnly = false;
    std::uint64_t id = 0;       // a new one for each new file, as an inode
    std::uint64_t version = 0;  // a new one for each write
  };

  struct Resolved {
    std::vector<std::string> components;  // as spelled, ".." steps taken
    std::string key;                      // folded full path
    std::string name;       // last component as spelled in the path
    std::string parentKey;  // folded path of its folder
  };
  static Resolved Resolve(std::string_view path);
  const Node* Find(const std::string& key) const;
  Node* Find(const std::string& key);
  // Why a new entry at `at` cannot be made: "" when its folder exists.
  std::string MissingFolder(const Resolved& at) const;
  Node& Put(const Resolved& at, platform::EntryKind kind);
  // Makes the missing folders among the first `count` components.
  void MakeFolders(const std::vector<std::string>& components,
                   std::size_t count);
  void Write(Node& node, std::string bytes);
  std::vector<std::string> ChildKeys(const std::string& folderKey) const;
  std::string SpelledPath(const std::string& key) const;

  bool Staging() const { return InBatch() && flushing_ == Flushing::kBarriers; }
  // The key of the node `path` reads: a staged temporary when the open
  // batch staged that spelling, else the path's own.
  std::string ReadKey(std::string_view path) const;
  // Puts `bytes` at `at` as the backends do (a new file renamed over the
  // old one), or stages it in a batch. `readOnly` is a new file's flag.
  platform::Status PutFile(std::string_view spelled, const Resolved& at,
                           std::string bytes, bool readOnly,
                           const platform::FileStamp* currentStamp = nullptr);
  // Why a file cannot be put at `node` (a folder, read-only, a device); ok
  // when it can.
  static platform::Status Refusal(const Node& node);
  static platform::FileStamp StampOf(const Node& node) {
    return {1, node.id, node.bytes.size(), node.version, node.version};
  }
  // The primitives: a barrier makes everything on the disk durable, and is
  // a step; so is each rename.
  platform::Status MakeTemporariesDurable(std::span<StagedFile* const> files,
                                          std::size_t& failed) override;
  platform::Status CanReplace(const StagedFile& file,
                              platform::FileStamp& now) override;
  platform::Status ReadTarget(const StagedFile& file,
                              std::string& bytes) override;
  platform::Status MoveIntoPlace(const StagedFile& file) override;
  platform::Status MakeRenamesDurable(
      std::span<StagedFile* const> files) override;
  void RemoveTemporary(const StagedFile& file) noexcept override;
  void Barrier();
  void Step() const {
    if (observer_) observer_();
  }

  std::map<std::string, Node> nodes_;
  std::uint64_t clock_ = 0;

  Flushing flushing_ = Flushing::kBarriers;
  std::map<std::string, Node> durable_;  // what a power cut leaves
  // The last rename of a commit since the last barrier: the temporary's
  // key, the target's key and its folder's.
  struct LastRename {
    std::string temporary, target, folder;
  };
  std::optional<LastRename> lastRename_;
  // The bytes last flushed of each file, by id.
  std::unordered_map<std::uint64_t, std::string> flushed_;
  std::function<void()> observer_;
  std::size_t flushCalls_ = 0;
  // The locks held, by the key of their file; shared with the holders, which
  // let go when destroyed (memory_lock.cpp).
  struct LockTable;
  std::shared_ptr<LockTable> locks_;
  std::function<void()> whileWaitingForLock_;
};

}  // namespace testing_support
