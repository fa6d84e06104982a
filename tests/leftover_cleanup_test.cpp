// The temporaries a killed run leaves are cleared from every folder the
// program writes, and nothing else is touched; a run leaves its mark in the
// work folder whenever it could leave temporaries elsewhere.
#include "profiles/leftover_cleanup.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "install/layout.h"
#include "support/disk_calls.h"
#include "support/install_fixture.h"

namespace {
namespace fs = std::filesystem;
using testing_support::InstallFixture;

TEST(LeftoverCleanupTest, RemovesTemporariesWhereverTheProgramWrites) {
  InstallFixture install;
  const std::vector<std::string> leftovers = {
      "tolvex/~tolvex-w.tmp",  // the mark of the killed run
      "tolvex/~tolvex-41-0.tmp",
      "tolvex/backups/~tolvex-41-1.tmp",
      "tolvex/backups/objects_dp/~tolvex-41-2.tmp",
      "tolvex/backups/ships/kongo/~tolvex-41-3.tmp",
      "objects_dp/~tolvex-41-4.tmp",
      "objects_dp/~TOLVEX-7-9.TMP",
      "ships/kongo/~tolvex-41-5.tmp",
      "ships/Yamato/~tolvex-41-6.tmp",
      "tolvex/changed/~tolvex-41-12.tmp",
      "tolvex/changed/objects_dp/~tolvex-41-13.tmp",
      "tolvex/changed/ships/kongo/~tolvex-41-14.tmp",
  };
  const std::vector<std::string> kept = {
      "objects_dp/bunker.dp",
      "objects_dp/~tolvex-notes.txt",
      "objects_dp/tolvex-41-7.tmp",
      "ships/kongo/ship.cfg",
      "tolvex/tolvex.ini",
      "tolvex/backups/objects_dp/bunker.dp",
      "tolvex/changed/objects_dp/bunker.dp",
      "tolvex/changed/ships/kongo/kongo (2).dp",
      // Folders the program never writes into.
      "~tolvex-41-8.tmp",
      "ships/kongo/parts/~tolvex-41-9.tmp",
      "ships/kongo.old/~tolvex-41-10.tmp",
  };
  for (const auto& name : leftovers) install.WriteRaw(name, "half");
  for (const auto& name : kept) install.WriteRaw(name, "kept");
  install.WriteRaw("objects_dp/~tolvex-41-11.tmp/inside.dp", "kept");

  RemoveLeftoverTemporaries(install.install());

  for (const auto& name : leftovers) EXPECT_FALSE(install.Exists(name)) << name;
  for (const auto& name : kept) EXPECT_EQ(install.Read(name), "kept") << name;
  EXPECT_EQ(install.Read("objects_dp/~tolvex-41-11.tmp/inside.dp"), "kept");
}

// Whenever the backup or the swap writes outside the work folder, the mark
// is there; once they end, on success or failure, it is gone.
TEST(LeftoverCleanupTest, TheMarkStandsWhileAnOperationWritesElsewhere) {
  for (bool failing : {false, true}) {
    SCOPED_TRACE(failing ? "failing" : "succeeding");
    InstallFixture install;
    install.Write("multiplayer.mis",
                  "[unit_type.0]\ntype_id=1\n"
                  "allegiance=2\nname=Bunker\n");
    install.Write("objects_dp/bunker.dp", InstallFixture::Profile(true));
    install.Write("ships/kongo/ship.cfg",
                  InstallFixture::ShipConfig({"kongo"}));
    install.Write("ships/kongo/kongo.dp", InstallFixture::Profile(true));
    const fs::path mark = install.work() / "~tolvex-w.tmp";
    int writesElsewhere = 0;
    testing_support::FaultDisk disk(install.systemDisk());
    install.UseDisk(disk);
    // Looks at every write as the disk receives it, before it is made.
    auto writeElsewhere = [&](const std::string& path) {
      if (fs::path(testing_support::Slashed(path)).parent_path() ==
          install.work())
        return false;
      ++writesElsewhere;
      EXPECT_TRUE(fs::exists(mark)) << path;
      // The last profile's write fails, when failing.
      return failing && path.ends_with("kongo.dp") &&
             path.find("backups") == std::string::npos;
    };
    for (auto op :
         {testing_support::DiskOp::kReplace, testing_support::DiskOp::kCopy,
          testing_support::DiskOp::kMakeFolder})
      disk.FailWhen(op, writeElsewhere);
    EXPECT_EQ(install.Backup(0), 0);
    EXPECT_FALSE(fs::exists(mark));
    EXPECT_EQ(install.Swap(AxisFriendly), failing ? 1 : 0);
    EXPECT_FALSE(fs::exists(mark));
    EXPECT_GT(writesElsewhere, 4);
  }
}

TEST(LeftoverCleanupTest, MissingFoldersAreNoFailure) {
  InstallFixture install;
  RemoveLeftoverTemporaries(install.install());
  EXPECT_FALSE(install.Exists("tolvex/backups"));
}

}  // namespace
