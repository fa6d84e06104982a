// MemoryDisk's locks: kept in a table beside the files, as the system keeps
// them, and let go when their holder is destroyed (a process ending).
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "support/memory_disk.h"

namespace testing_support {

// One Holders record per folded key; a record stays in the map after its locks are let go, with no
// exclusive holder and a zero count, which Free treats as no record at all.
struct MemoryDisk::LockTable {
  struct Holders {
    int shared = 0;
    bool exclusive = false;
  };
  std::map<std::string, Holders> byKey;

  // An exclusive request needs no holder of either kind; a shared one only needs no exclusive
  // holder. With two shared holders, a third shared Lock is free and an exclusive one is not.
  bool Free(const std::string& key, platform::LockMode mode) const {
    auto it = byKey.find(key);
    if (it == byKey.end()) return true;
    return !it->second.exclusive &&
           (mode == platform::LockMode::kShared || it->second.shared == 0);
  }
};

namespace {

class MemoryHeldLock : public platform::HeldLock {
 public:
  explicit MemoryHeldLock(std::function<void()> release)
      : release_(std::move(release)) {}
  // Destroying the held lock runs the release, so a test ends "another process" by destroying its
  // lock.
  ~MemoryHeldLock() override { release_(); }

 private:
  std::function<void()> release_;
};

}  // namespace

platform::Status MemoryDisk::Lock(std::string_view path,
                                  platform::LockMode mode,
                                  platform::LockWait wait,
                                  std::unique_ptr<platform::HeldLock>& held) {
  // Cleared first, so that on every failure below the caller holds nothing.
  held.reset();
  // The table is made at the first Lock and shared from then on with every holder.
  if (!locks_) locks_ = std::make_shared<LockTable>();
  const Resolved at = Resolve(path);
  // Only an exclusive request checks the path; a shared one is granted on a path whose folder is
  // missing, if the lock is free.
  if (mode == platform::LockMode::kExclusive) {
    // The backends make the lock file: its folder must be there.
    if (const std::string reason = MissingFolder(at); !reason.empty())
      return platform::Status::Failure(platform::FailureKind::kNotFound,
                                       reason);
    if (const Node* node = Find(at.key);
        node && node->kind == platform::EntryKind::kFolder)
      return platform::Status::Failure(platform::FailureKind::kNotAFile,
                                       "Is a directory");
  }
  // The callback stands for the other holder's run and is called at most once, only when the lock
  // is taken and the caller asked to wait; it may destroy the other lock.
  if (!locks_->Free(at.key, mode) && wait == platform::LockWait::kUntilFree &&
      whileWaitingForLock_)
    whileWaitingForLock_();
  // Checked again after the callback: a lock still taken fails, with the deadlock text for a wait,
  // since nothing else could ever free it.
  if (!locks_->Free(at.key, mode)) {
    return platform::Status::Failure(
        platform::FailureKind::kBusy,
        wait == platform::LockWait::kUntilFree
            ? "Resource deadlock avoided (the lock would never be free)"
            : "Resource temporarily unavailable");
  }
  // operator[] makes the record when the key has none yet.
  LockTable::Holders& holders = locks_->byKey[at.key];
  if (mode == platform::LockMode::kExclusive)
    holders.exclusive = true;
  else
    ++holders.shared;
  // The holder keeps the table: it may outlive the disk.
  held = std::make_unique<MemoryHeldLock>([table = locks_, key = at.key, mode] {
    LockTable::Holders& h = table->byKey[key];
    // Only what this holder took is given back: an exclusive release leaves the shared count as it
    // is.
    if (mode == platform::LockMode::kExclusive)
      h.exclusive = false;
    else
      --h.shared;
  });
  return {};
}

}  // namespace testing_support
