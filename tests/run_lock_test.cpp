// One run at a time: a command of the application's logic that finds the
// install held by another run (a script, another window, a status) fails at
// once with one message and changes nothing; the lock is held for all of a
// command's writes and let go between commands.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/profile_tool.h"
#include "install/layout.h"
#include "platform/display_path.h"
#include "support/fault_disk.h"
#include "support/game_files.h"
#include "support/install_fixture.h"
#include "support/memory_disk.h"
#include "support/small_installs.h"
#include "support/test_game.h"

namespace {
using testing_support::Backend;
using testing_support::FaultDisk;
using testing_support::InstallFixture;
using testing_support::MemoryDisk;
using testing_support::MessageRecorder;
using testing_support::TestGame;
using testing_support::WriteBunkerFlakInstall;
using Lines = std::vector<std::string>;

std::string LockPath(TestGame& game) {
  return game.WorkDir() + "\\" + kLockFile;
}

// The lock another run holds, until destroyed (that run ending).
std::unique_ptr<platform::HeldLock> HoldElsewhere(TestGame& game,
                                                  platform::LockMode mode) {
  std::unique_ptr<platform::HeldLock> held;
  EXPECT_TRUE(game.disk()
                  .Lock(LockPath(game), mode, platform::LockWait::kNo, held)
                  .ok());
  return held;
}

std::string BusyLine(TestGame& game) {
  return "Error: Another tolvex run is working on this game (" +
         platform::DisplayPath(game.WorkDir()) +
         "). Nothing was changed: try again when it has finished.";
}

enum class Command { kStart, kSwapAxis, kRestore, kReBackup, kTakeIn };

struct LockCase {
  const char* name;
  Command command;
  platform::LockMode heldElsewhere;
};

// Runs the command; true when it succeeded.
bool RunCommand(ProfileTool& tool, TestGame& game, Command command) {
  switch (command) {
    case Command::kStart:
      return tool.Start(game.WorkDir()) == ProfileTool::StartResult::kStarted;
    case Command::kSwapAxis:
      return tool.Swap(AxisFriendly);
    case Command::kRestore:
      return tool.Swap(Restore);
    case Command::kReBackup:
      return tool.ReBackup();
    case Command::kTakeIn:
      return tool.TakeIn();
  }
  return false;
}

class RunLockTest
    : public testing::TestWithParam<std::tuple<Backend, LockCase>> {};

// Held elsewhere, the command shows one message, writes nothing (a start
// does not even sweep the other run's temporaries), and once the other run
// ends the same command goes through.
TEST_P(RunLockTest, AHeldInstallRefusesTheCommandAndChangesNothing) {
  const auto& [backend, c] = GetParam();
  TestGame game(backend, 1);
  WriteBunkerFlakInstall(game);
  MessageRecorder shown;
  ProfileTool tool(game.disk(), shown);
  if (c.command == Command::kStart) {
    // The other run's temporaries, and its mark that makes a start sweep;
    // the lock file an earlier run made (a shared lock never makes one).
    game.Write("tolvex/~tolvex-w.tmp", "");
    game.Write("tolvex/tolvex.lck", "");
    game.Write("objects_dp/~tolvex-77-0.tmp", "half a profile");
  } else {
    ASSERT_EQ(tool.Start(game.WorkDir()), ProfileTool::StartResult::kStarted);
    ASSERT_TRUE(tool.Swap(AlliedFriendly));
    // A mod kept aside, for a take-in to take in.
    if (c.command == Command::kTakeIn)
      game.Write("tolvex/changed/objects_dp/flak.dp",
                 InstallFixture::Profile(true) + "[smoke]\ncolour=2\n");
  }
  shown.messages.clear();

  auto other = HoldElsewhere(game, c.heldElsewhere);
  ASSERT_NE(other, nullptr);
  const std::map<std::string, std::string> before = game.Files();
  if (c.command == Command::kStart) {
    EXPECT_EQ(tool.Start(game.WorkDir()), ProfileTool::StartResult::kNotLocked);
  } else {
    EXPECT_FALSE(RunCommand(tool, game, c.command));
  }
  EXPECT_EQ(shown.Lines(), Lines{BusyLine(game)});
  EXPECT_EQ(game.Files(), before);

  other.reset();
  shown.messages.clear();
  EXPECT_TRUE(RunCommand(tool, game, c.command))
      << testing::PrintToString(shown.Lines());
  EXPECT_NE(game.Files(), before);
}

constexpr LockCase kLockCases[] = {
    {"Start", Command::kStart, platform::LockMode::kExclusive},
    {"StartWhileAStatusLooks", Command::kStart, platform::LockMode::kShared},
    {"SwapAxis", Command::kSwapAxis, platform::LockMode::kExclusive},
    {"Restore", Command::kRestore, platform::LockMode::kExclusive},
    {"RestoreWhileAStatusLooks", Command::kRestore,
     platform::LockMode::kShared},
    {"ReBackup", Command::kReBackup, platform::LockMode::kExclusive},
    {"TakeIn", Command::kTakeIn, platform::LockMode::kExclusive},
};

INSTANTIATE_TEST_SUITE_P(Commands, RunLockTest,
                         testing::Combine(testing::Values(Backend::kSystem,
                                                          Backend::kMemory),
                                          testing::ValuesIn(kLockCases)),
                         [](const auto& info) {
                           return std::string(testing_support::BackendName(
                                      std::get<0>(info.param))) +
                                  std::get<1>(info.param).name;
                         });

// Every write of every command happens under the lock, and between
// commands the install is free (a window that stands open holds nothing).
TEST(RunLockHoldingTest, EveryWriteHappensUnderTheLockAndNoneBetween) {
  TestGame game(Backend::kMemory, 1);
  WriteBunkerFlakInstall(game);
  auto& memory = dynamic_cast<MemoryDisk&>(game.disk());
  MessageRecorder shown;
  ProfileTool tool(game.disk(), shown);
  int steps = 0, free = 0;
  memory.OnEveryStep([&] {
    ++steps;
    std::unique_ptr<platform::HeldLock> probe;
    if (memory
            .Lock(LockPath(game), platform::LockMode::kShared,
                  platform::LockWait::kNo, probe)
            .ok())
      ++free;
  });
  ASSERT_EQ(tool.Start(game.WorkDir()), ProfileTool::StartResult::kStarted);
  EXPECT_NE(HoldElsewhere(game, platform::LockMode::kExclusive), nullptr);
  ASSERT_TRUE(tool.Swap(AxisFriendly));
  EXPECT_NE(HoldElsewhere(game, platform::LockMode::kExclusive), nullptr);
  ASSERT_TRUE(tool.ReBackup());
  EXPECT_NE(HoldElsewhere(game, platform::LockMode::kExclusive), nullptr);
  ASSERT_TRUE(tool.Swap(Restore));
  EXPECT_NE(HoldElsewhere(game, platform::LockMode::kExclusive), nullptr);
  game.Write("tolvex/changed/objects_dp/flak.dp",
             InstallFixture::Profile(true) + "[smoke]\ncolour=2\n");
  ASSERT_TRUE(tool.TakeIn());
  memory.OnEveryStep(nullptr);
  EXPECT_GT(steps, 10);
  EXPECT_EQ(free, 0);
}

// A tool told to wait (the command line's --wait) goes on once the other
// run ends, and only then.
TEST(RunLockHoldingTest, AWaitingCommandRunsOnceTheOtherRunEnds) {
  TestGame game(Backend::kMemory, 1);
  WriteBunkerFlakInstall(game);
  auto& memory = dynamic_cast<MemoryDisk&>(game.disk());
  MessageRecorder shown;
  ProfileTool tool(game.disk(), shown);
  ASSERT_EQ(tool.Start(game.WorkDir()), ProfileTool::StartResult::kStarted);
  tool.WaitForOtherRuns(true);
  auto other = HoldElsewhere(game, platform::LockMode::kExclusive);
  const auto before = game.Files();
  bool otherRunEnded = false;
  memory.WhileWaitingForLock([&] {
    EXPECT_EQ(game.Files(), before);
    other.reset();
    otherRunEnded = true;
  });
  EXPECT_TRUE(tool.Swap(AxisFriendly));
  EXPECT_TRUE(otherRunEnded);
  EXPECT_EQ(game.Read("objects_dp/bunker.dp"),
            testing_support::StrippedProfile(
                game.Read("tolvex/backups/objects_dp/bunker.dp")));
}

// A lock file that cannot be opened is no busy install: the message names
// the file and the system's reason, and nothing is written.
TEST(RunLockHoldingTest, ALockThatCannotBeTakenNamesTheFile) {
  TestGame game(Backend::kMemory, 1);
  WriteBunkerFlakInstall(game);
  FaultDisk disk(game.disk());
  disk.FailWhen(testing_support::DiskOp::kLock);
  MessageRecorder shown;
  ProfileTool tool(disk, shown);
  const auto before = game.Files();
  EXPECT_EQ(tool.Start(game.WorkDir()), ProfileTool::StartResult::kNotLocked);
  EXPECT_EQ(shown.Lines(), Lines{"Error: Could not lock " +
                                 platform::DisplayPath(LockPath(game)) + "\n" +
                                 testing_support::kInjectedFault});
  EXPECT_EQ(game.Files(), before);
  EXPECT_EQ(disk.calls().size(), 1u);
}

}  // namespace
