// A profile tolvex stripped is never taken as an original: how such a
// profile is told, and the backup on the system's disk and on the MemoryDisk
// after the state file went while profiles were stripped, with what the
// user reads.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/profile_tool.h"
#include "install/layout.h"
#include "platform/display_path.h"
#include "profiles/strip_decision.h"
#include "support/disk_calls.h"
#include "support/fault_disk.h"
#include "support/game_files.h"
#include "support/install_fixture.h"
#include "support/shown_texts.h"
#include "support/small_installs.h"
#include "support/test_game.h"

namespace {
using testing_support::Backend;
using testing_support::Crlf;
using testing_support::InstallFixture;
using testing_support::MessageRecorder;
using testing_support::StrippedProfile;
using testing_support::TestGame;
using testing_support::WriteKageroInstall;
using Lines = std::vector<std::string>;

TEST(StrippedByTolvexTest, OnlyTolvexsLineInTheGunStations) {
  const std::string original = Crlf(InstallFixture::Profile(true));
  const struct Case {
    const char* rule;
    std::string profile;
    bool stripped;
  } cases[] = {
      {"an original", original, false},
      {"as a swap strips it", StrippedProfile(original), true},
      {"stripped, then edited elsewhere",
       StrippedProfile(original) + "[smoke]\r\ncolour=2\r\n", true},
      {"line endings of its own",
       StrippedProfile(InstallFixture::Profile(true)), true},
      {"blanks around the line and blank lines",
       "[gunstations] ; guns\n\n  ;deleted by TOLVEX\t\n\n[x]\n", true},
      {"the line twice",
       "[GunStations]\n;deleted by TOLVEX\n;deleted by TOLVEX\n", true},
      {"last line without a break", "[gunstations]\r\n;deleted by TOLVEX",
       true},
      {"a station beside the line",
       "[gunstations]\n;deleted by TOLVEX\nstation.0=1,2,3\n", false},
      {"another comment beside the line",
       "[gunstations]\n; mine\n;deleted by TOLVEX\n", false},
      {"the line in another letter case", "[gunstations]\n;DELETED BY TOLVEX\n",
       false},
      {"the line in another section", "[effects]\n;deleted by TOLVEX\n", false},
      {"an empty gun stations section", "[gunstations]\n\n[x]\n", false},
      {"the first section of the name decides",
       "[gunstations]\nstation.0=1\n[gunstations]\n;deleted by TOLVEX\n",
       false},
      {"the first section of the name decides, the other way",
       "[gunstations]\n;deleted by TOLVEX\n[GUNSTATIONS]\nstation.0=1\n", true},
      {"the line before any section", ";deleted by TOLVEX\n[gunstations]\n",
       false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(StrippedByTolvex(c.profile), c.stripped) << c.rule;
  }
}

const std::string kOriginal = Crlf(InstallFixture::Profile(true));
const std::string kStripped = StrippedProfile(kOriginal);
using testing_support::shown::Fyi;
const std::string kBackedUp = Fyi(testing_support::shown::kBackedUp);
const std::string kReBackedUp = Fyi(testing_support::shown::kReBackedUp);
std::string AlreadyStripped(int count) {
  return Fyi(testing_support::shown::AlreadyStripped(count));
}

struct Session {
  explicit Session(TestGame& game) : tool(game.disk(), shown) {
    EXPECT_EQ(tool.Start(game.WorkDir()), ProfileTool::StartResult::kStarted);
  }
  MessageRecorder shown;
  ProfileTool tool;
};

class StrippedBackupTest : public testing::TestWithParam<Backend> {};

// Swap, delete the state file, start again, restore: the backup kept its
// copies, so every profile gets its guns back.
TEST_P(StrippedBackupTest, KeepsTheCopiesItHas) {
  TestGame game(GetParam());
  WriteKageroInstall(game, {.tree = false});
  {
    Session first(game);
    EXPECT_TRUE(first.tool.Swap(AxisFriendly));
  }
  ASSERT_EQ(game.Read("objects_dp/bunker.dp"), kStripped);
  game.Remove("tolvex/tolvex.ini");

  Session second(game);
  EXPECT_EQ(second.shown.Lines(), Lines{kBackedUp});
  EXPECT_EQ(second.tool.lastBackup().alreadyStripped, 0);
  for (const char* copy : {"tolvex/backups/objects_dp/bunker.dp",
                           "tolvex/backups/objects_dp/pillbox.dp",
                           "tolvex/backups/ships/kagero/kagero.dp"})
    EXPECT_EQ(game.Read(copy), kOriginal) << copy;
  EXPECT_TRUE(second.tool.Swap(Restore));
  for (const char* live : {"objects_dp/bunker.dp", "objects_dp/pillbox.dp",
                           "ships/kagero/kagero.dp"})
    EXPECT_EQ(game.Read(live), kOriginal) << live;
}

// Without copies there is nothing better than the stripped profiles: they
// are backed up, and the user learns how many cannot get their guns back,
// after the backup's notice at a start (before the window, as that notice)
// and after the re-backup's notice.
TEST_P(StrippedBackupTest, SaysHowManyCannotGetTheirGunsBack) {
  TestGame game(GetParam());
  WriteKageroInstall(game, {.tree = false});
  {
    Session first(game);
    EXPECT_TRUE(first.tool.Swap(AxisFriendly));
  }
  game.Remove("tolvex/backups");
  game.Remove("tolvex/tolvex.ini");

  Session second(game);
  EXPECT_EQ(second.shown.Lines(), (Lines{kBackedUp, AlreadyStripped(2)}));
  ASSERT_EQ(second.shown.messages.size(), 2u);
  EXPECT_TRUE(second.shown.messages[1].ownerless);
  EXPECT_EQ(second.shown.messages[1].kind, MessageKind::kNotice);
  EXPECT_EQ(second.tool.lastBackup().alreadyStripped, 2);
  EXPECT_EQ(game.Read("tolvex/backups/objects_dp/bunker.dp"), kStripped);
  EXPECT_EQ(game.Read("tolvex/backups/objects_dp/pillbox.dp"), kOriginal);
  EXPECT_EQ(game.Read("tolvex/backups/ships/kagero/kagero.dp"), kStripped);

  // A re-backup finds the same: its restore puts the stripped copies back.
  second.shown.messages.clear();
  EXPECT_TRUE(second.tool.ReBackup());
  EXPECT_EQ(second.shown.Lines(), (Lines{kReBackedUp, AlreadyStripped(2)}));
  EXPECT_FALSE(second.shown.messages[1].ownerless);

  // Reinstalled, a profile is an original again; the stripped copy it
  // replaces is kept all the same, as every replaced backup copy is.
  game.Write("objects_dp/bunker.dp", InstallFixture::Profile(true));
  second.shown.messages.clear();
  EXPECT_TRUE(second.tool.ReBackup());
  EXPECT_EQ(
      second.shown.Lines(),
      (Lines{kReBackedUp, Fyi(testing_support::shown::KeptBackupCopies(1)),
             AlreadyStripped(1)}));
  EXPECT_EQ(game.Read("tolvex/backups/objects_dp/bunker.dp"), kOriginal);
  EXPECT_EQ(game.Read("tolvex/changed/objects_dp/bunker.dp"), kStripped);
}

// A copy that is itself stripped is kept, and counted: tolvex has nothing
// with guns for that profile either.
TEST_P(StrippedBackupTest, AStrippedCopyIsKeptAndCounted) {
  TestGame game(GetParam());
  WriteKageroInstall(game, {.tree = false});
  { Session first(game); }
  game.WriteRaw("tolvex/backups/objects_dp/bunker.dp", kStripped);
  game.WriteRaw("objects_dp/bunker.dp", kStripped + "x=1\r\n");
  game.Remove("tolvex/tolvex.ini");
  Session second(game);
  EXPECT_EQ(second.shown.Lines(), (Lines{kBackedUp, AlreadyStripped(1)}));
  EXPECT_EQ(game.Read("tolvex/backups/objects_dp/bunker.dp"), kStripped);
}

// A copy that is there but cannot be read might be the original: the
// backup stops rather than overwrite it with the stripped profile.
TEST_P(StrippedBackupTest, ACopyThatCannotBeReadStopsTheBackup) {
  TestGame game(GetParam());
  WriteKageroInstall(game, {.tree = false});
  {
    Session first(game);
    EXPECT_TRUE(first.tool.Swap(AxisFriendly));
  }
  game.Remove("tolvex/tolvex.ini");
  testing_support::FaultDisk disk(game.disk());
  disk.FailWhen(testing_support::DiskOp::kRead, [](const std::string& path) {
    return testing_support::PathEndsWith(path, "backups/objects_dp/bunker.dp");
  });
  MessageRecorder shown;
  ProfileTool tool(disk, shown);
  EXPECT_EQ(tool.Start(game.WorkDir()),
            ProfileTool::StartResult::kBackupFailed);
  EXPECT_EQ(
      shown.Lines(),
      (Lines{"Unable to complete backup: Could not read " +
                 platform::DisplayPath(game.WorkDir() +
                                       "\\backups\\objects_dp\\bunker.dp") +
                 "\n" + testing_support::kInjectedFault,
             "Error: Error doing initial backing up\nof damage profiles."}));
  EXPECT_EQ(game.Read("tolvex/backups/objects_dp/bunker.dp"), kOriginal);
  EXPECT_FALSE(game.IsFile("tolvex/tolvex.ini"));
}

INSTANTIATE_TEST_SUITE_P(Disks, StrippedBackupTest,
                         testing::Values(Backend::kSystem, Backend::kMemory),
                         [](const auto& info) {
                           return std::string(
                               testing_support::BackendName(info.param));
                         });

}  // namespace
