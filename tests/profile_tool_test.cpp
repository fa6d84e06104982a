// The application's logic end to end on either disk: what the user reads
// after Re-backup, Swap and a start, in order, and what each leaves behind.
#include "app/profile_tool.h"
#include "platform/display_path.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "install/layout.h"
#include "support/fault_disk.h"
#include "support/game_files.h"
#include "support/install_fixture.h"
#include "support/test_game.h"

namespace {
using testing_support::Backend;
using testing_support::FaultDisk;
using testing_support::InstallFixture;
using testing_support::TestGame;
using Lines = std::vector<std::string>;

// A CFS install: the mission puts the bunker on the Axis side.
void WriteInstall(TestGame& game) {
  game.Write("objects_dp/bunker.dp", InstallFixture::Profile(true));
  game.Write("objects_dp/flak.dp", InstallFixture::Profile(true));
  game.Write("multiplayer.mis",
             "[unit_type.0]\ntype_id=1\nname=Bunker\nallegiance=2\n");
}

class ProfileToolTest : public testing::TestWithParam<Backend> {};

// The state file cannot be deleted: the backup would find it and copy
// nothing, so the re-backup fails after its restore, keeps the old backup
// and says why; swaps go on with the old backup.
TEST_P(ProfileToolTest, ReBackupWhoseStateFileStaysFails) {
  TestGame game(GetParam(), 1);
  WriteInstall(game);
  FaultDisk disk(game.disk());
  testing_support::MessageRecorder shown;
  ProfileTool tool(disk, shown);
  ASSERT_EQ(tool.Start(game.WorkDir()), ProfileTool::StartResult::kStarted);
  ASSERT_TRUE(tool.Swap(AxisFriendly));
  game.Write("objects_dp/tank.dp", InstallFixture::Profile(true));
  const auto before = game.Files();
  shown.messages.clear();

  disk.FailWhen(testing_support::DiskOp::kRemove, [](const std::string& path) {
    return path.ends_with(kStateFile);
  });
  EXPECT_FALSE(tool.ReBackup());
  EXPECT_EQ(shown.Lines(),
            (Lines{"Error: Could not delete " +
                       platform::DisplayPath(game.WorkDir() + "\\tolvex.ini") +
                       "\n" + testing_support::kInjectedFault,
                   "Error: Error backing up DP's"}));
  EXPECT_EQ(shown.messages[0].kind, MessageKind::kError);
  // The restore ran; the backup and the state file are as they were, but
  // for the restore's mode.
  auto after = game.Files();
  EXPECT_EQ(after["objects_dp/bunker.dp"],
            before.at("tolvex/backups/objects_dp/bunker.dp"));
  EXPECT_EQ(after.count("tolvex/backups/objects_dp/tank.dp"), 0u);
  for (const auto& [path, bytes] : before) {
    if (path.starts_with("tolvex/backups/")) {
      EXPECT_EQ(after[path], bytes) << path;
    }
  }
  EXPECT_EQ(game.install().profiles.GetPrivateProfileIntA(
                kMainSection, kLastSaveKey, 0,
                game.install().Place(kStateFile).c_str()),
            Restore);

  shown.messages.clear();
  EXPECT_TRUE(tool.Swap(AxisFriendly));
  EXPECT_EQ(shown.Lines(),
            Lines{"FYI: Axis mission objects and\nships are now friendly."});
  EXPECT_EQ(game.Read("objects_dp/bunker.dp"),
            testing_support::StrippedProfile(
                before.at("tolvex/backups/objects_dp/bunker.dp")));
}

INSTANTIATE_TEST_SUITE_P(Disks, ProfileToolTest,
                         testing::Values(Backend::kSystem, Backend::kMemory),
                         [](const auto& info) {
                           return std::string(
                               testing_support::BackendName(info.param));
                         });

}  // namespace
