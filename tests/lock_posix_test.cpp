// The POSIX backend's lock between processes: a lock another process holds
// refuses, and one whose process was killed is free at once, with no file
// or mark left to clear.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/disk.h"
#include "platform/system_disk.h"
#include "support/scratch_folder.h"

namespace {

using platform::HeldLock;
using platform::LockMode;
using platform::LockWait;
using testing_support::ScratchFolder;

// A child process that takes the lock `path` in `mode`, says so on a pipe,
// then holds it until it is killed, or for `holdMs` when that is given.
class LockingChild {
 public:
  LockingChild(const std::string& path, LockMode mode, int holdMs = -1) {
    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      ::close(pipeEnds[0]);
      auto disk = platform::NewSystemDisk();
      std::unique_ptr<HeldLock> held;
      const char said =
          disk->Lock(path, mode, LockWait::kNo, held).ok() ? 'y' : 'n';
      if (::write(pipeEnds[1], &said, 1) != 1) ::_exit(2);
      if (holdMs < 0) {
        for (;;) ::pause();
      }
      ::usleep(static_cast<useconds_t>(holdMs) * 1000);
      ::_exit(0);
    }
    ::close(pipeEnds[1]);
    char said = 'n';
    if (pid_ > 0 && ::read(pipeEnds[0], &said, 1) == 1) locked_ = said == 'y';
    ::close(pipeEnds[0]);
  }
  ~LockingChild() {
    if (pid_ > 0) Kill();
  }
  LockingChild(const LockingChild&) = delete;
  LockingChild& operator=(const LockingChild&) = delete;

  bool locked() const { return locked_; }
  // SIGKILL: the process lets go of nothing itself.
  void Kill() {
    ::kill(pid_, SIGKILL);
    Reap();
  }
  void Reap() {
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
  }

 private:
  pid_t pid_ = -1;
  bool locked_ = false;
};

bool Locks(platform::Disk& disk, const std::string& path, LockMode mode,
           bool* busy = nullptr) {
  std::unique_ptr<HeldLock> held;
  const platform::Status s = disk.Lock(path, mode, LockWait::kNo, held);
  if (busy) *busy = s.kind() == platform::FailureKind::kBusy;
  return s.ok() && held != nullptr;
}

TEST(PosixLockTest, AKilledHoldersLockIsFreeAtOnce) {
  ScratchFolder scratch;
  scratch.MakeFolder("tolvex");
  const std::string lock = scratch.DiskPath("tolvex/tolvex.lck");
  auto disk = platform::NewSystemDisk();
  LockingChild child(lock, LockMode::kExclusive);
  ASSERT_TRUE(child.locked());
  bool busy = false;
  EXPECT_FALSE(Locks(*disk, lock, LockMode::kExclusive, &busy));
  EXPECT_TRUE(busy);
  EXPECT_FALSE(Locks(*disk, lock, LockMode::kShared, &busy));
  EXPECT_TRUE(busy);

  child.Kill();
  EXPECT_TRUE(Locks(*disk, lock, LockMode::kExclusive, &busy));
  EXPECT_FALSE(busy);
  // The lock file stays, empty: nothing in it says who held it.
  EXPECT_TRUE(std::filesystem::is_regular_file(scratch.path() / "tolvex" /
                                               "tolvex.lck"));
  EXPECT_EQ(scratch.Read("tolvex/tolvex.lck"), "");
}

TEST(PosixLockTest, ASharedHolderLetsOthersLookButNoneWrite) {
  ScratchFolder scratch;
  scratch.Write("tolvex/tolvex.lck", "");
  const std::string lock = scratch.DiskPath("tolvex/tolvex.lck");
  auto disk = platform::NewSystemDisk();
  LockingChild child(lock, LockMode::kShared);
  ASSERT_TRUE(child.locked());
  EXPECT_TRUE(Locks(*disk, lock, LockMode::kShared));
  bool busy = false;
  EXPECT_FALSE(Locks(*disk, lock, LockMode::kExclusive, &busy));
  EXPECT_TRUE(busy);
  child.Kill();
  EXPECT_TRUE(Locks(*disk, lock, LockMode::kExclusive));
}

// A waiting run goes on once the holder ends, and not before.
TEST(PosixLockTest, AWaitEndsWhenTheHolderEnds) {
  ScratchFolder scratch;
  scratch.MakeFolder("tolvex");
  const std::string lock = scratch.DiskPath("tolvex/tolvex.lck");
  auto disk = platform::NewSystemDisk();
  const auto start = std::chrono::steady_clock::now();
  LockingChild child(lock, LockMode::kExclusive, 300);
  ASSERT_TRUE(child.locked());
  std::unique_ptr<HeldLock> held;
  ASSERT_TRUE(
      disk->Lock(lock, LockMode::kExclusive, LockWait::kUntilFree, held).ok());
  EXPECT_GE(std::chrono::steady_clock::now() - start,
            std::chrono::milliseconds(250));
  child.Reap();
}

}  // namespace
