// tolvex-cli on installs a player has been at: folders named like profiles,
// profiles changed by a mod since the backup, a state file that will not go,
// profiles already stripped when the backup is made. Each through the built
// program, with its messages, streams and exit status.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "cli_process.h"
#include "support/install_fixture.h"

namespace {
namespace fs = std::filesystem;
using cli_test::CliResult;
using cli_test::RunCli;
using testing_support::InstallFixture;

// A CFS2 install whose mission puts the bunker and the ship kagero on the
// Axis side and the pillbox on the Allied side; the tree carries no guns.
void WriteInstall(const InstallFixture& install) {
  install.Write("objects_dp/bunker.dp", InstallFixture::Profile(true));
  install.Write("objects_dp/pillbox.dp", InstallFixture::Profile(true));
  install.Write("objects_dp/tree.dp", InstallFixture::Profile(false));
  install.Write("ships/kagero/ship.cfg",
                InstallFixture::ShipConfig({"kagero"}));
  install.Write("ships/kagero/kagero.dp", InstallFixture::Profile(true));
  install.Write("multiplayer.mis",
                "[unit_type.0]\ntype_id=1\nname=Bunker\nallegiance=2\n"
                "[unit_type.1]\ntype_id=2\nname=Kagero\nallegiance=2\n"
                "[unit_type.2]\ntype_id=3\nname=Pillbox\nallegiance=1\n");
}

CliResult RunIn(const InstallFixture& install,
                std::vector<std::string> command) {
  command.insert(command.begin(), {"-C", install.work().string()});
  return RunCli(command);
}

const std::string kBackedUp = "FYI: DP's successfully backed up.\n";
const std::string kAxisSwapped =
    "FYI: Axis mission objects and\nships are now friendly.\n";
const std::string kRestored = "FYI: Original damage profiles restored\n";

// ---- Folders and devices named like profiles ------------------------------

TEST(CliNonFileTest, FoldersNamedLikeProfilesChangeNothing) {
  InstallFixture install;
  WriteInstall(install);
  fs::create_directories(install.game() / "objects_dp/folder.dp");
  CliResult backup = RunIn(install, {"backup"});
  EXPECT_EQ(backup.out, kBackedUp);
  EXPECT_EQ(backup.err, "");
  EXPECT_EQ(backup.status, 0);
  EXPECT_FALSE(install.Exists("tolvex/backups/objects_dp/folder.dp"));

  // What the commands that only look say without them is what they say
  // with them.
  const CliResult preview = RunIn(install, {"preview", "axis"});
  const CliResult status = RunIn(install, {"status"});
  ASSERT_EQ(preview.status, 0) << preview.err;
  ASSERT_EQ(status.status, 0) << status.err;
  for (const char* folder : {"tolvex/backups/objects_dp/folder.dp",
                             "tolvex/backups/ships/kagero/folder.dp"})
    fs::create_directories(install.game() / folder);
  for (const char* look : {"preview", "status"}) {
    SCOPED_TRACE(look);
    std::vector<std::string> command{look};
    if (command[0] == "preview") command.push_back("axis");
    const CliResult result = RunIn(install, command);
    const CliResult& before = command[0] == "preview" ? preview : status;
    EXPECT_EQ(result.out, before.out);
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.status, 0);
  }

  for (const auto& [command, out] :
       std::vector<std::pair<std::vector<std::string>, std::string>>{
           {{"swap", "axis"}, kAxisSwapped}, {{"restore"}, kRestored}}) {
    CliResult result = RunIn(install, command);
    EXPECT_EQ(result.out, out);
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.status, 0);
  }
  EXPECT_EQ(install.Read("objects_dp/bunker.dp"),
            install.Read("tolvex/backups/objects_dp/bunker.dp"));
  EXPECT_TRUE(fs::is_directory(install.game() / "objects_dp/folder.dp"));
  EXPECT_FALSE(install.Exists("ships/kagero/folder.dp"));
}

}  // namespace
