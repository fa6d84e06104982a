// Folders, devices and pipes named like profiles, in the game's folders and
// in the backup tree, on the system's disk and on the in-memory disk: none
// is a profile, so the backup, the swap and the restore pass over them as
// over a profile without guns, while every other rule of the listings stays.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "install/layout.h"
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

enum class Kind { kFolder, kDevice };
enum class When { kBeforeTheBackup, kAfterTheBackup };

struct NonFileCase {
  const char* name;
  std::vector<std::string> removed;  // files of the install taken away
  std::string path;                  // where the folder or device goes
  Kind kind;
  When when;
  // The first run after the entry appears fails with this line; empty when
  // the backup (if it comes after), the swap and the restore all succeed.
  std::string failure;
};

const NonFileCase kCases[] = {
    {"folder among the object profiles",
     {},
     "objects_dp/folder.dp",
     Kind::kFolder,
     When::kBeforeTheBackup,
     ""},
    {"device among the object profiles",
     {},
     "objects_dp/device.dp",
     Kind::kDevice,
     When::kBeforeTheBackup,
     ""},
    {"folder among the backed-up object profiles",
     {},
     "tolvex/backups/objects_dp/folder.dp",
     Kind::kFolder,
     When::kAfterTheBackup,
     ""},
    {"device among the backed-up object profiles",
     {},
     "tolvex/backups/objects_dp/device.dp",
     Kind::kDevice,
     When::kAfterTheBackup,
     ""},
    {"folder in a backed-up ship folder",
     {},
     "tolvex/backups/ships/kagero/folder.dp",
     Kind::kFolder,
     When::kAfterTheBackup,
     ""},
    {"device in a backed-up ship folder",
     {},
     "tolvex/backups/ships/kagero/device.dp",
     Kind::kDevice,
     When::kAfterTheBackup,
     ""},
    // What is left without them is what the listings' rules judge.
    {"only a folder among the object profiles",
     {"objects_dp/bunker.dp", "objects_dp/tree.dp"},
     "objects_dp/folder.dp",
     Kind::kFolder,
     When::kBeforeTheBackup,
     "Unable to complete backup: Could not locate any original object DP's"},
    {"only a folder among the backed-up object profiles",
     {"tolvex/backups/objects_dp/bunker.dp"},
     "tolvex/backups/objects_dp/folder.dp",
     Kind::kFolder,
     When::kAfterTheBackup,
     "Error: Could not locate backup object DP's"},
    {"only a device in a backed-up ship folder",
     {"tolvex/backups/ships/kagero/kagero.dp"},
     "tolvex/backups/ships/kagero/kagero.dp",
     Kind::kDevice,
     When::kAfterTheBackup,
     "Error: Missing backup DP in ships\\kagero folder"},
    // A ship's configuration names its profile: a folder there is the
    // profile missing, as the message says.
    {"ship configuration naming a folder",
     {"ships/kagero/kagero.dp"},
     "ships/kagero/kagero.dp",
     Kind::kFolder,
     When::kBeforeTheBackup,
     "Unable to complete backup: Error is original ship config 'kagero.cfg', "
     "could not open kagero.dp"},
};

class NonFileEntryTest : public testing::TestWithParam<Backend> {};

TEST_P(NonFileEntryTest, IsNoProfile) {
  for (const NonFileCase& c : kCases) {
    SCOPED_TRACE(c.name);
    TestGame game(GetParam());
    WriteKageroInstall(game, {.pillbox = KageroInstall::Pillbox::kNone});
    const std::string original = Crlf(InstallFixture::Profile(true));
    auto place = [&] {
      for (const std::string& path : c.removed) game.Remove(path);
      if (c.kind == Kind::kFolder) {
        game.MakeFolder(c.path);
        game.MakeFolder(c.path + "/inside");
        return true;
      }
      return game.MakeDevice(c.path);
    };
    if (c.when == When::kBeforeTheBackup && !place()) continue;
    int failed = game.Backup(0);
    if (c.when == When::kAfterTheBackup) {
      ASSERT_EQ(failed, 0) << testing::PrintToString(game.recorder().Lines());
      if (!place()) continue;
    }
    if (!failed) failed = game.Swap(AxisFriendly);
    if (!failed) {
      EXPECT_EQ(game.Read("objects_dp/bunker.dp"), StrippedProfile(original));
      EXPECT_EQ(game.Read("ships/kagero/kagero.dp"), StrippedProfile(original));
      failed = game.Swap(Restore);
    }
    if (c.failure.empty()) {
      EXPECT_EQ(failed, 0);
      EXPECT_TRUE(game.recorder().messages.empty())
          << testing::PrintToString(game.recorder().Lines());
      // Only the gun-carrying profiles are backed up, and put back.
      std::vector<std::string> backedUp;
      for (const auto& [path, bytes] : game.Files())
        if (path.starts_with("tolvex/backups/")) backedUp.push_back(path);
      EXPECT_EQ(backedUp, (std::vector<std::string>{
                              "tolvex/backups/objects_dp/bunker.dp",
                              "tolvex/backups/ships/kagero/kagero.dp"}));
      EXPECT_EQ(game.Read("objects_dp/bunker.dp"), original);
      EXPECT_EQ(game.Read("ships/kagero/kagero.dp"), original);
      // Nothing is made in the game for an entry of the backup tree.
      EXPECT_FALSE(game.IsFile("objects_dp/folder.dp"));
      EXPECT_FALSE(game.IsFile("objects_dp/device.dp"));
      EXPECT_FALSE(game.IsFile("ships/kagero/folder.dp"));
      EXPECT_FALSE(game.IsFile("ships/kagero/device.dp"));
    } else {
      EXPECT_EQ(failed, 1);
      EXPECT_EQ(game.recorder().Lines(), std::vector<std::string>{c.failure});
    }
    // The entry itself is left as it was.
    if (c.kind == Kind::kFolder) {
      EXPECT_TRUE(game.IsFolder(c.path + "/inside"));
    } else {
      EXPECT_TRUE(game.Exists(c.path));
      EXPECT_FALSE(game.IsFile(c.path) || game.IsFolder(c.path));
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Disks, NonFileEntryTest,
                         testing::Values(Backend::kSystem, Backend::kMemory),
                         [](const auto& info) {
                           return std::string(
                               testing_support::BackendName(info.param));
                         });

}  // namespace
