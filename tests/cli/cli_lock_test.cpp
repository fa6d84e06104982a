// One run at a time, through the built tolvex-cli: while another process
// holds the game, every writing command fails at once with the message and
// writes nothing, status and preview say a run is in progress, and --wait
// waits for the other run instead.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "cli_process.h"
#include "install/layout.h"
#include "json_value.h"
#include "platform/disk.h"
#include "platform/system_disk.h"
#include "support/install_fixture.h"
#include "support/small_installs.h"

namespace {
using testing_support::WriteBunkerFlakInstall;
namespace fs = std::filesystem;
using cli_test::CliResult;
using cli_test::RunCli;
using cli_test::Snapshot;
using testing_support::InstallFixture;

// Puts "-C" and the work folder in front of the command, so every run targets this install
// whatever the current directory is.
std::vector<std::string> Args(const InstallFixture& install,
                              std::vector<std::string> command) {
  command.insert(command.begin(), {"-C", install.work().string()});
  return command;
}

// The lock as another run (this test's process) holds it.
class OtherRun {
 public:
  // LockWait::kNo makes the lock fail rather than wait if someone already holds it. EXPECT_TRUE
  // records that failure, and the object is still built, without a lock.
  OtherRun(const InstallFixture& install, platform::LockMode mode)
      : disk_(platform::NewSystemDisk()) {
    EXPECT_TRUE(disk_
                    ->Lock((install.work() / kLockFile).string(), mode,
                           platform::LockWait::kNo, held_)
                    .ok());
  }
  // Destroying the held lock is what lets the next tolvex-cli run go through. A second call resets
  // an empty pointer and does nothing.
  void End() { held_.reset(); }

 private:
  // Declared before held_, so it is destroyed after it: the lock goes before the disk that took
  // it.
  std::unique_ptr<platform::Disk> disk_;
  std::unique_ptr<platform::HeldLock> held_;
};

// The exact standard error of a busy game: the canonical work folder, one of the two endings
// below, then a line break.
std::string Busy(const InstallFixture& install, const char* then) {
  return "Error: Another tolvex run is working on this game (" +
         fs::canonical(install.work()).string() + "). " + then + "\n";
}
// The ending for backup, swap, restore and rebackup.
constexpr const char* kNothingChanged =
    "Nothing was changed: try again when it has finished.";
// The ending for status and preview, which would read files in mid-change.
constexpr const char* kHalfWay =
    "Try again when it has finished: until then its files are half-way.";

TEST(CliLockTest, WritingCommandsRefuseWhileAnotherRunHoldsTheGame) {
  // Runs once on a bare install, and once after a swap has backed up and left temporary files
  // behind.
  for (bool backedUp : {false, true}) {
    SCOPED_TRACE(backedUp ? "after a backup" : "before any backup");
    InstallFixture install(1);
    WriteBunkerFlakInstall(install);
    if (backedUp) {
      ASSERT_EQ(RunCli(Args(install, {"swap", "allied"})).status, 0);
      // What a killed run left, which a start would sweep.
      install.Write("objects_dp/~tolvex-5-0.tmp", "half");
      // Both leftovers sit in the game folder, so the unchanged snapshot also proves that a
      // refused command did not sweep them.
      install.Write("tolvex/~tolvex-w.tmp", "");
    }
    OtherRun other(install, platform::LockMode::kExclusive);
    // Taken while the lock is held, so whatever holding it leaves in the work folder is part of
    // the baseline.
    const auto before = Snapshot(install.game());
    for (const std::vector<std::string>& command :
         std::vector<std::vector<std::string>>{
             {"backup"}, {"swap", "axis"}, {"restore"}, {"rebackup"}}) {
      SCOPED_TRACE(command[0]);
      const CliResult result = RunCli(Args(install, command));
      EXPECT_EQ(result.status, 1);
      EXPECT_EQ(result.out, "");
      EXPECT_EQ(result.err, Busy(install, kNothingChanged));
      EXPECT_EQ(Snapshot(install.game()), before);
    }
    // Once the other run ends, the same command goes through.
    other.End();
    // -q keeps the output out of the check: only the status and the changed files matter.
    EXPECT_EQ(RunCli(Args(install, {"-q", "swap", "axis"})).status, 0);
    EXPECT_NE(Snapshot(install.game()), before);
  }
}

TEST(CliLockTest, StatusAndPreviewNeverShowAWritingRunHalfWay) {
  InstallFixture install(1);
  WriteBunkerFlakInstall(install);
  // A finished Axis swap gives status something to report once the hold ends.
  ASSERT_EQ(RunCli(Args(install, {"swap", "axis"})).status, 0);
  {
    OtherRun writing(install, platform::LockMode::kExclusive);
    for (const std::vector<std::string>& command :
         std::vector<std::vector<std::string>>{{"status"},
                                               {"preview", "allied"}}) {
      SCOPED_TRACE(command[0]);
      const CliResult result = RunCli(Args(install, command));
      EXPECT_EQ(result.status, 1);
      EXPECT_EQ(result.out, "");
      EXPECT_EQ(result.err, Busy(install, kHalfWay));
    }
    // With --json the refusal is one report on standard output. Its single error text, with
    // "Error: " before it and a line break after, matches the plain message.
    const CliResult json = RunCli(Args(install, {"--json", "status"}));
    EXPECT_EQ(json.status, 1);
    const cli_test::JsonValue report = cli_test::ParseJson(json.out);
    EXPECT_FALSE(report["ok"].boolean);
    ASSERT_EQ(report["errors"].array.size(), 1u);
    EXPECT_EQ("Error: " + report["errors"].array[0]["text"].string + "\n",
              Busy(install, kHalfWay));
  }
  // Another look at once is no obstacle.
  OtherRun looking(install, platform::LockMode::kShared);
  // A shared hold does not stop status, which reports the Axis swap made at the start.
  const CliResult result = RunCli(Args(install, {"status"}));
  EXPECT_EQ(result.status, 0);
  EXPECT_NE(result.out.find("Last mode:   Axis friendly"), std::string::npos)
      << result.out;
}

// With --wait a command runs once the other run ends, and not before.
TEST(CliLockTest, WaitRunsTheCommandOnceTheOtherRunEnds) {
  InstallFixture install(1);
  WriteBunkerFlakInstall(install);
  // Backing up first keeps the swap's output to its single notice.
  ASSERT_EQ(RunCli(Args(install, {"backup"})).status, 0);
  OtherRun other(install, platform::LockMode::kExclusive);
  const auto before = Snapshot(install.game());
  // Written by the thread and read only after join, which orders the two accesses.
  bool unchangedWhileHeld = false;
  std::thread ending([&] {
    // After 400 ms the waiting CLI must not have written anything; then the hold ends.
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    unchangedWhileHeld = Snapshot(install.game()) == before;
    other.End();
  });
  const auto start = std::chrono::steady_clock::now();
  const CliResult result = RunCli(Args(install, {"--wait", "swap", "axis"}));
  const auto waited = std::chrono::steady_clock::now() - start;
  ending.join();
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.out,
            "FYI: Axis mission objects and\nships are now friendly.\n");
  EXPECT_TRUE(unchangedWhileHeld);
  // 350 ms rather than 400: the clock starts after the thread began sleeping, so the measured wait
  // can fall a little short of the sleep.
  EXPECT_GE(waited, std::chrono::milliseconds(350));
}

}  // namespace
