// The application's logic end to end on either disk: what the user reads
// after Re-backup, Swap and a start, in order, and what each leaves behind.
#include "app/profile_tool.h"
#include "platform/display_path.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "install/layout.h"
#include "support/fault_disk.h"
#include "support/game_files.h"
#include "support/install_fixture.h"
#include "support/shown_texts.h"
#include "support/small_installs.h"
#include "support/test_game.h"

namespace {
using testing_support::Backend;
using testing_support::FaultDisk;
using testing_support::InstallFixture;
using testing_support::TestGame;
using testing_support::WriteBunkerFlakInstall;
using Lines = std::vector<std::string>;

class ProfileToolTest : public testing::TestWithParam<Backend> {};

// The state file cannot be deleted: the backup would find it and copy
// nothing, so the re-backup fails after its restore, keeps the old backup
// and says why; swaps go on with the old backup.
TEST_P(ProfileToolTest, ReBackupWhoseStateFileStaysFails) {
  TestGame game(GetParam(), 1);
  WriteBunkerFlakInstall(game);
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
  EXPECT_EQ(
      shown.Lines(),
      Lines{testing_support::shown::Fyi(testing_support::shown::kAxisSwapped)});
  EXPECT_EQ(game.Read("objects_dp/bunker.dp"),
            testing_support::StrippedProfile(
                before.at("tolvex/backups/objects_dp/bunker.dp")));
}

// A value no choice gives is refused with a message naming it, and the
// operation alike refuses it before it writes anything.
TEST_P(ProfileToolTest, AValueThatIsNoModeIsRefusedAndChangesNothing) {
  TestGame game(GetParam(), 1);
  WriteBunkerFlakInstall(game);
  testing_support::MessageRecorder shown;
  ProfileTool tool(game.disk(), shown);
  ASSERT_EQ(tool.Start(game.WorkDir()), ProfileTool::StartResult::kStarted);
  ASSERT_TRUE(tool.Swap(AxisFriendly));
  const auto before = game.Files();
  for (int value : {0, 3, 5, 8, -1}) {
    shown.messages.clear();
    EXPECT_FALSE(tool.Swap(static_cast<ProfileMode>(value)));
    EXPECT_EQ(shown.Lines(),
              Lines{"Error: Unknown mode " + std::to_string(value) +
                    ": no profile was changed."});
    const platform::Status status =
        SwapProfiles(*tool.install(), static_cast<ProfileMode>(value));
    EXPECT_FALSE(status.ok()) << value;
    EXPECT_EQ(game.Files(), before) << value;
  }
  EXPECT_EQ(tool.LastMode(), AxisFriendly);
}

// What the window shows beyond an operation's own words, as the command
// line prints it: the warning after a swap that stripped nothing, the id
// list's hint after a mission error, and at start the warning that the last
// run stopped part way (not when that run was a backup, made again whole).
TEST_P(ProfileToolTest, TheWindowIsToldWhatTheCommandLineIsTold) {
  using testing_support::shown::Fyi;
  const std::string stoppedPartWay =
      "Warning: The last run of tolvex stopped before it finished, so some "
      "profiles may be stripped and others not.\nChoose Restore DP's and "
      "press Swap (tolvex-cli restore) to put every profile back, or swap "
      "again.";
  {
    SCOPED_TRACE("a mission that lists no units");
    TestGame game(GetParam(), 1);
    WriteBunkerFlakInstall(game);
    game.Write("multiplayer.mis", "");
    testing_support::MessageRecorder shown;
    ProfileTool tool(game.disk(), shown);
    ASSERT_EQ(tool.Start(game.WorkDir()), ProfileTool::StartResult::kStarted);
    shown.messages.clear();
    EXPECT_TRUE(tool.Swap(AxisFriendly));
    EXPECT_EQ(shown.Lines(),
              (Lines{Fyi(testing_support::shown::kAxisSwapped),
                     "Warning: " +
                         platform::DisplayPath(game.WorkDir() +
                                               "\\..\\multiplayer.mis") +
                         " lists no units, so nothing was stripped"}));
    EXPECT_EQ(shown.messages[1].kind, MessageKind::kWarning);
    // A mission with units says nothing more.
    WriteBunkerFlakInstall(game);
    shown.messages.clear();
    EXPECT_TRUE(tool.Swap(AxisFriendly));
    EXPECT_EQ(shown.Lines(), Lines{Fyi(testing_support::shown::kAxisSwapped)});
  }
  {
    SCOPED_TRACE("a unit of a type nobody names");
    TestGame game(GetParam(), 1);
    WriteBunkerFlakInstall(game);
    game.Write("multiplayer.mis",
               "[unit_type.0]\ntype_id=1\nname=Bunker\nallegiance=2\n"
               "[unit.0]\ntype_id=9\nallegiance=2\n");
    testing_support::MessageRecorder shown;
    ProfileTool tool(game.disk(), shown);
    ASSERT_EQ(tool.Start(game.WorkDir()), ProfileTool::StartResult::kStarted);
    shown.messages.clear();
    EXPECT_FALSE(tool.Swap(AxisFriendly));
    const Lines lines = shown.Lines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "Error: Mission error, name of unit.0 unknown");
    EXPECT_TRUE(
        lines[1].starts_with("Hint: unit.0 is of type 9, which the "
                             "mission does not describe, and there "
                             "is no id list ("))
        << lines[1];
#ifdef _WIN32
    const char* documentation = "README-windows.txt, beside tolvex.exe,";
#else
    const char* documentation = "/usr/share/doc/tolvex/idlist.md";
#endif
    EXPECT_NE(lines[1].find(documentation), std::string::npos) << lines[1];
    EXPECT_EQ(lines[2], "Error: Error swapping to friendly Axis DP's.");
  }
  for (bool backedUp : {true, false}) {
    SCOPED_TRACE(backedUp ? "a swap killed part way" : "a backup killed");
    TestGame game(GetParam(), 1);
    WriteBunkerFlakInstall(game);
    testing_support::MessageRecorder shown;
    if (backedUp) {
      ProfileTool first(game.disk(), shown);
      ASSERT_EQ(first.Start(game.WorkDir()),
                ProfileTool::StartResult::kStarted);
    }
    game.Write("tolvex/~tolvex-w.tmp", "");
    game.Write("objects_dp/~tolvex-7-0.tmp", "half");
    shown.messages.clear();
    ProfileTool tool(game.disk(), shown);
    ASSERT_EQ(tool.Start(game.WorkDir()), ProfileTool::StartResult::kStarted);
    EXPECT_EQ(shown.Lines(),
              backedUp ? Lines{stoppedPartWay}
                       : Lines{Fyi(testing_support::shown::kBackedUp)});
    // Said once: the start swept what the run left.
    shown.messages.clear();
    ProfileTool again(game.disk(), shown);
    ASSERT_EQ(again.Start(game.WorkDir()), ProfileTool::StartResult::kStarted);
    EXPECT_EQ(shown.Lines(), Lines{});
  }
}

// The windows' start compares the live profiles with the mode the state
// file records, as status does, and warns once, naming the disagreement,
// at each start until a restore or swap puts it right; files that agree,
// changed ones among them, show nothing. The command line's start leaves
// that to status.
TEST_P(ProfileToolTest, TheWindowsStartWarnsWhenTheFilesDisagreeWithTheMode) {
  using testing_support::StrippedProfile;
  const auto warning = [](const std::string& difference) {
    return "Warning: The last run of tolvex did not finish: " + difference +
           ".\nChoose Restore DP's and press Swap (tolvex-cli restore) to "
           "put every profile back, or swap again.";
  };
  const auto backedUp = [](TestGame& game, const char* profile) {
    return game.Read(std::string("tolvex/backups/") + profile);
  };
  struct Case {
    const char* name;
    std::optional<ProfileMode> swapped;  // after the first start
    std::function<void(TestGame&)> change;
    std::string difference;  // empty: nothing shown
  };
  const Case cases[] = {
      {"an Axis swap that finished", AxisFriendly, [](TestGame&) {}, ""},
      {"a profile put back by hand after an Axis swap", AxisFriendly,
       [&](TestGame& game) {
         game.WriteRaw("objects_dp/bunker.dp",
                       backedUp(game, "objects_dp/bunker.dp"));
       },
       "1 profile is stripped, not the 2 that tolvex.ini records for its "
       "Axis swap"},
      {"every profile put back after an Axis swap", AxisFriendly,
       [&](TestGame& game) {
         for (const char* profile :
              {"objects_dp/bunker.dp", "ships/kagero/kagero.dp"})
           game.WriteRaw(profile, backedUp(game, profile));
       },
       "No profile is stripped, but tolvex.ini records an Axis swap that "
       "stripped 2"},
      {"a stripped profile after the backup", std::nullopt,
       [&](TestGame& game) {
         game.WriteRaw(
             "ships/kagero/kagero.dp",
             StrippedProfile(backedUp(game, "ships/kagero/kagero.dp")));
       },
       "1 profile is stripped, but tolvex.ini records a restore"},
      {"a swap killed part way with a profile stripped", std::nullopt,
       [&](TestGame& game) {
         game.WriteRaw("objects_dp/bunker.dp",
                       StrippedProfile(backedUp(game, "objects_dp/bunker.dp")));
         game.Write("objects_dp/~tolvex-7-0.tmp", "half");
       },
       "1 profile is stripped, but tolvex.ini records a restore"},
      {"a mod after an Allied swap", AlliedFriendly,
       [](TestGame& game) {
         game.Write("objects_dp/pillbox.dp", InstallFixture::Profile(false));
       },
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestGame game(GetParam(), 2);
    testing_support::WriteKageroInstall(game);
    testing_support::MessageRecorder shown;
    {
      ProfileTool first(game.disk(), shown);
      ASSERT_EQ(first.Start(game.WorkDir()),
                ProfileTool::StartResult::kStarted);
      if (c.swapped) {
        ASSERT_TRUE(first.Swap(*c.swapped));
      }
    }
    c.change(game);
    const Lines expected =
        c.difference.empty() ? Lines{} : Lines{warning(c.difference)};
    for (int start = 0; start < 2; ++start) {
      shown.messages.clear();
      ProfileTool tool(game.disk(), shown);
      ASSERT_EQ(
          tool.Start(game.WorkDir(), ProfileTool::StartCheck::kCompareFiles),
          ProfileTool::StartResult::kStarted);
      EXPECT_EQ(shown.Lines(), expected) << "start " << start;
      if (!expected.empty()) {
        EXPECT_EQ(shown.messages[0].kind, MessageKind::kWarning);
        EXPECT_EQ(shown.messages[0].caption, "Warning");
        EXPECT_TRUE(shown.messages[0].ownerless);
      }
    }
    // The command line's start says nothing of it.
    shown.messages.clear();
    ProfileTool cli(game.disk(), shown);
    ASSERT_EQ(cli.Start(game.WorkDir()), ProfileTool::StartResult::kStarted);
    EXPECT_EQ(shown.Lines(), Lines{});
    // A restore puts it right.
    ASSERT_TRUE(cli.Swap(Restore));
    shown.messages.clear();
    ProfileTool restored(game.disk(), shown);
    ASSERT_EQ(
        restored.Start(game.WorkDir(), ProfileTool::StartCheck::kCompareFiles),
        ProfileTool::StartResult::kStarted);
    EXPECT_EQ(shown.Lines(), Lines{});
  }
}

// The one rule of sides: a positive side odd in AlliedFriendly, even in
// AxisFriendly; nothing in Restore; the state file's values name the modes.
TEST(ProfileModeTest, EachModeStripsOneParityOfPositiveSides) {
  struct Case {
    ProfileMode mode;
    int side;
    bool strips;
  } cases[] = {
      {AlliedFriendly, 1, true},   {AlliedFriendly, 3, true},
      {AlliedFriendly, 2, false},  {AlliedFriendly, 0, false},
      {AlliedFriendly, -1, false}, {AxisFriendly, 2, true},
      {AxisFriendly, 4, true},     {AxisFriendly, 1, false},
      {AxisFriendly, 0, false},    {AxisFriendly, -2, false},
      {Restore, 1, false},         {Restore, 2, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(StripsSide(c.mode, c.side), c.strips)
        << "mode " << c.mode << " side " << c.side;
  EXPECT_EQ(ModeFromValue(1), AlliedFriendly);
  EXPECT_EQ(ModeFromValue(2), AxisFriendly);
  EXPECT_EQ(ModeFromValue(4), Restore);
  for (int value : {0, 3, 5, 6, -4})
    EXPECT_FALSE(ModeFromValue(value)) << value;
}

INSTANTIATE_TEST_SUITE_P(Disks, ProfileToolTest,
                         testing::Values(Backend::kSystem, Backend::kMemory),
                         [](const auto& info) {
                           return std::string(
                               testing_support::BackendName(info.param));
                         });

}  // namespace
