// The Windows backend's lock between processes: a lock another process
// holds refuses, and one whose process was ended by TerminateProcess (no
// clean-up of its own) is free at once. The other process is this test
// program again, running only the holding test.
#define NOMINMAX
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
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

// Set in the child: the lock file to hold, and the file that says it holds.
constexpr const char* kLockVariable = "TOLVEX_TEST_HOLD_LOCK";
constexpr const char* kReadyVariable = "TOLVEX_TEST_HOLD_READY";

// The child's part: holds the lock until it is ended. Skipped when run as a
// test of its own.
TEST(Win32LockChild, HoldsTheLockUntilEnded) {
  const char* lock = std::getenv(kLockVariable);
  const char* ready = std::getenv(kReadyVariable);
  if (!lock || !ready) GTEST_SKIP() << "the other process of Win32LockTest";
  auto disk = platform::NewSystemDisk();
  std::unique_ptr<HeldLock> held;
  ASSERT_TRUE(disk->Lock(lock, LockMode::kExclusive, LockWait::kNo, held).ok());
  ::CloseHandle(::CreateFileA(ready, GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                              FILE_ATTRIBUTE_NORMAL, nullptr));
  for (;;) ::Sleep(1000);
}

// This program again, running the child's part; its handle, or none.
HANDLE StartHolder(const std::string& lock, const std::string& ready) {
  char program[MAX_PATH];
  if (!::GetModuleFileNameA(nullptr, program, MAX_PATH)) return nullptr;
  ::SetEnvironmentVariableA(kLockVariable, lock.c_str());
  ::SetEnvironmentVariableA(kReadyVariable, ready.c_str());
  std::string command =
      std::string("\"") + program +
      "\" --gtest_filter=Win32LockChild.HoldsTheLockUntilEnded";
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  const BOOL started =
      ::CreateProcessA(program, command.data(), nullptr, nullptr, FALSE, 0,
                       nullptr, nullptr, &startup, &process);
  ::SetEnvironmentVariableA(kLockVariable, nullptr);
  ::SetEnvironmentVariableA(kReadyVariable, nullptr);
  if (!started) return nullptr;
  ::CloseHandle(process.hThread);
  // Until it says it holds the lock, or 60 s (Wine starts slowly).
  for (int i = 0; i < 600 && !std::filesystem::exists(ready); ++i) ::Sleep(100);
  return process.hProcess;
}

bool Locks(platform::Disk& disk, const std::string& path, LockMode mode,
           bool& busy) {
  std::unique_ptr<HeldLock> held;
  const platform::Status s = disk.Lock(path, mode, LockWait::kNo, held);
  busy = s.kind() == platform::FailureKind::kBusy;
  return s.ok() && held;
}

TEST(Win32LockTest, AnEndedHoldersLockIsFreeAtOnce) {
  ScratchFolder scratch;
  scratch.MakeFolder("tolvex");
  const std::string lock = scratch.DiskPath("tolvex/tolvex.lck");
  const std::string ready = scratch.DiskPath("ready");
  HANDLE child = StartHolder(lock, ready);
  ASSERT_NE(child, nullptr);
  ASSERT_TRUE(std::filesystem::exists(ready));

  auto disk = platform::NewSystemDisk();
  bool busy = false;
  EXPECT_FALSE(Locks(*disk, lock, LockMode::kExclusive, busy));
  EXPECT_TRUE(busy);
  EXPECT_FALSE(Locks(*disk, lock, LockMode::kShared, busy));
  EXPECT_TRUE(busy);

  ::TerminateProcess(child, 9);
  ::WaitForSingleObject(child, INFINITE);
  ::CloseHandle(child);
  EXPECT_TRUE(Locks(*disk, lock, LockMode::kExclusive, busy));
  EXPECT_FALSE(busy);
}

}  // namespace
