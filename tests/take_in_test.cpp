// Taking in kept profiles, on the system's disk and on the MemoryDisk: the
// newest kept copy of each profile goes back into the game and becomes the
// original through a re-backup; a copy tolvex stripped stays where it is; a
// live profile that changed itself is kept before it is replaced; nothing is
// made where a game folder is gone.
#include "profiles/take_in.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "install/layout.h"
#include "profiles/swap.h"
#include "support/game_files.h"
#include "support/install_fixture.h"
#include "support/small_installs.h"
#include "support/test_game.h"

namespace {
using testing_support::Backend;
using testing_support::Crlf;
using testing_support::InstallFixture;
using testing_support::KageroInstall;
using testing_support::StrippedProfile;
using testing_support::TestGame;
using testing_support::WriteKageroInstall;
using Files = std::map<std::string, std::string>;

const std::string kOriginal = Crlf(InstallFixture::Profile(true));
const std::string kModded = kOriginal + "[smoke]\r\ncolour=2\r\n";
const std::string kNewer = kOriginal + "[smoke]\r\ncolour=3\r\n";

struct TakeInCase {
  const char* name;
  // After the backup, before the take-in.
  std::function<void(TestGame&)> prepare;
  // The kept copies taken in and the profiles they went back as.
  std::vector<std::pair<std::string, std::string>> takenIn;
  int strippedLeft = 0;
  int keptChanged = 0;
  // Files afterwards, by path in the game folder: each live profile and its
  // backup copy.
  Files after;
  // Files gone afterwards: kept copies the backup holds now.
  std::vector<std::string> gone = {};
};

const TakeInCase kCases[] = {
    {"a mod a swap kept becomes the original",
     [](TestGame& game) {
       game.WriteRaw("objects_dp/bunker.dp", kModded);
       ASSERT_EQ(game.Swap(AxisFriendly), 0);
     },
     {{"changed\\objects_dp\\bunker.dp", "objects_dp\\bunker.dp"}},
     0,
     0,
     // The original the mod replaced is the kept copy now.
     {{"objects_dp/bunker.dp", kModded},
      {"tolvex/backups/objects_dp/bunker.dp", kModded},
      {"objects_dp/pillbox.dp", kOriginal},
      {"tolvex/changed/objects_dp/bunker (2).dp", kOriginal}},
     {"tolvex/changed/objects_dp/bunker.dp"}},
    {"the newest of several kept copies, a ship's too",
     [](TestGame& game) {
       game.WriteRaw("tolvex/changed/objects_dp/bunker.dp", kModded);
       game.WriteRaw("tolvex/changed/objects_dp/BUNKER (3).DP", kNewer);
       game.WriteRaw("tolvex/changed/objects_dp/bunker (2).dp", kModded + ";");
       game.WriteRaw("tolvex/changed/ships/kagero/kagero.dp", kModded);
     },
     {{"changed\\objects_dp\\BUNKER (3).DP", "objects_dp\\BUNKER.DP"},
      {"changed\\ships\\kagero\\kagero.dp", "ships\\kagero\\kagero.dp"}},
     0,
     0,
     {{"objects_dp/bunker.dp", kNewer},
      {"tolvex/backups/objects_dp/bunker.dp", kNewer},
      {"tolvex/changed/objects_dp/bunker.dp", kModded},
      {"ships/kagero/kagero.dp", kModded},
      {"tolvex/backups/ships/kagero/kagero.dp", kModded}},
     {"tolvex/changed/objects_dp/BUNKER (3).DP",
      "tolvex/changed/ships/kagero/kagero.dp"}},
    {"a copy tolvex stripped stays where it is",
     [](TestGame& game) {
       game.WriteRaw("tolvex/changed/objects_dp/bunker.dp",
                     StrippedProfile(kOriginal) + "x=1\r\n");
     },
     {},
     1,
     0,
     {{"objects_dp/bunker.dp", kOriginal},
      {"tolvex/backups/objects_dp/bunker.dp", kOriginal}}},
    {"a live profile changed itself is kept before it is replaced",
     [](TestGame& game) {
       game.WriteRaw("tolvex/changed/objects_dp/bunker.dp", kModded);
       game.WriteRaw("objects_dp/bunker.dp", kNewer);
     },
     {{"changed\\objects_dp\\bunker.dp", "objects_dp\\bunker.dp"}},
     0,
     1,
     {{"objects_dp/bunker.dp", kModded},
      {"tolvex/backups/objects_dp/bunker.dp", kModded},
      {"tolvex/changed/objects_dp/bunker (2).dp", kNewer}}},
    {"a numbered name that is a profile of its own, never backed up",
     [](TestGame& game) {
       game.WriteRaw("objects_dp/bunker (2).dp", kOriginal);
       game.WriteRaw("tolvex/changed/objects_dp/bunker (2).dp", kModded);
     },
     {{"changed\\objects_dp\\bunker (2).dp", "objects_dp\\bunker (2).dp"}},
     0,
     // A profile without a backup copy is kept before it is replaced.
     1,
     {{"objects_dp/bunker (2).dp", kModded},
      {"tolvex/backups/objects_dp/bunker (2).dp", kModded},
      {"tolvex/changed/objects_dp/bunker (2) (2).dp", kOriginal},
      {"objects_dp/bunker.dp", kOriginal}}},
    {"nothing is made where a ship folder is gone",
     [](TestGame& game) {
       game.WriteRaw("tolvex/changed/ships/fletcher/fletcher.dp", kModded);
     },
     {},
     0,
     0,
     {{"ships/kagero/kagero.dp", kOriginal}}},
};

class TakeInTest : public ::testing::TestWithParam<Backend> {};

TEST_P(TakeInTest, TakesInTheNewestKeptCopies) {
  for (const TakeInCase& c : kCases) {
    SCOPED_TRACE(c.name);
    TestGame game(GetParam());
    WriteKageroInstall(game, {.pillbox = KageroInstall::Pillbox::kNotInMission,
                              .tree = false});
    ASSERT_EQ(game.Backup(), 0);
    c.prepare(game);
    TakeInReport report;
    const platform::Status status = TakeInKeptProfiles(game.install(), &report);
    ASSERT_TRUE(status.ok()) << status.text();
    std::vector<std::pair<std::string, std::string>> takenIn;
    for (const TakeInReport::TakenIn& taken : report.takenIn)
      takenIn.emplace_back(taken.keptCopy, taken.profile);
    EXPECT_EQ(takenIn, c.takenIn);
    EXPECT_EQ(report.strippedLeft, c.strippedLeft);
    EXPECT_EQ(report.keptChanged, c.keptChanged);
    EXPECT_EQ(report.reBackedUp, !c.takenIn.empty());
    const Files files = game.Files();
    for (const auto& [path, bytes] : c.after) {
      auto it = files.find(path);
      ASSERT_NE(it, files.end()) << path;
      EXPECT_EQ(it->second, bytes) << path;
    }
    for (const std::string& path : c.gone)
      EXPECT_FALSE(game.Exists(path)) << path;
    EXPECT_FALSE(game.Exists("ships/fletcher"));
    EXPECT_TRUE(game.recorder().messages.empty());
  }
}

TEST_P(TakeInTest, WithoutABackupNothingIsTakenIn) {
  TestGame game(GetParam());
  WriteKageroInstall(
      game, {.pillbox = KageroInstall::Pillbox::kNotInMission, .tree = false});
  game.WriteRaw("tolvex/changed/objects_dp/bunker.dp", kModded);
  const Files before = game.Files();
  const platform::Status status = TakeInKeptProfiles(game.install());
  EXPECT_EQ(status.text(), "Invalid backup of DP's, INI file not found");
  EXPECT_EQ(game.Files(), before);
}

// A take-in exchanges an original and its kept copy; a second one exchanges
// them back, so a take-in done by mistake is undone in one step too.
TEST_P(TakeInTest, TakenInTwiceExchangesBack) {
  TestGame game(GetParam());
  WriteKageroInstall(
      game, {.pillbox = KageroInstall::Pillbox::kNotInMission, .tree = false});
  ASSERT_EQ(game.Backup(), 0);
  game.WriteRaw("tolvex/changed/objects_dp/bunker.dp", kModded);
  ASSERT_TRUE(TakeInKeptProfiles(game.install()).ok());
  EXPECT_EQ(game.Read("tolvex/backups/objects_dp/bunker.dp"), kModded);
  TakeInReport again;
  ASSERT_TRUE(TakeInKeptProfiles(game.install(), &again).ok());
  ASSERT_EQ(again.takenIn.size(), 1u);
  EXPECT_EQ(again.takenIn[0].keptCopy, "changed\\objects_dp\\bunker (2).dp");
  EXPECT_EQ(game.Read("objects_dp/bunker.dp"), kOriginal);
  EXPECT_EQ(game.Read("tolvex/backups/objects_dp/bunker.dp"), kOriginal);
  EXPECT_EQ(game.Read("tolvex/changed/objects_dp/bunker.dp"), kModded);
  EXPECT_FALSE(game.Exists("tolvex/changed/objects_dp/bunker (2).dp"));
}

INSTANTIATE_TEST_SUITE_P(Disks, TakeInTest,
                         ::testing::Values(Backend::kSystem, Backend::kMemory),
                         [](const auto& info) {
                           return testing_support::BackendName(info.param);
                         });

}  // namespace
