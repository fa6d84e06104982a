// Symbolic links among what tolvex writes, on the system's disk: a link that
// would take a write outside the game folder, a profile that is a backup
// copy or another profile, and a work-folder entry that leads out of the
// work folder each stop the backup, the swap and the restore before they
// write, naming the link; a link that stays inside the game is written
// through.
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "install/layout.h"
#include "support/game_files.h"
#include "support/install_fixture.h"

namespace {

namespace fs = std::filesystem;
using testing_support::Crlf;
using testing_support::FolderEntries;
using testing_support::InstallFixture;
using testing_support::Snapshot;
using testing_support::StrippedProfile;

// Bunker and truck on the Axis side, tank allied, the ship kagero Axis.
void WriteInstall(const InstallFixture& install) {
  install.Write("objects_dp/bunker.dp", InstallFixture::Profile(true, 2));
  install.Write("objects_dp/tank.dp", InstallFixture::Profile(true, 1));
  install.Write("objects_dp/truck.dp", InstallFixture::Profile(true, 2));
  install.Write("ships/kagero/ship.cfg",
                InstallFixture::ShipConfig({"kagero"}));
  install.Write("ships/kagero/kagero.dp", InstallFixture::Profile(true, 2));
  install.Write("multiplayer.mis",
                "[unit_type.0]\ntype_id=1\nname=bunker\n"
                "[unit_type.1]\ntype_id=2\nname=tank\n"
                "[unit_type.2]\ntype_id=3\nname=truck\n");
}

// Replaces the entry at `game`/`relative` with a link to `target`.
void Link(const InstallFixture& install, const std::string& relative,
          const fs::path& target) {
  const fs::path path = install.game() / relative;
  fs::remove_all(path);
  fs::create_symlink(target, path);
}

// Moves the entry at `relative` to `to` and leaves a link to it in its place.
void MoveAndLink(const InstallFixture& install, const std::string& relative,
                 const fs::path& to) {
  fs::create_directories(to.parent_path());
  fs::rename(install.game() / relative, to);
  fs::create_symlink(to, install.game() / relative);
}

enum class When { kBeforeTheBackup, kAfterTheBackup };

struct LinkCase {
  const char* name;
  When when;
  // Makes the link; `outside` is a folder beside the game folder.
  std::function<void(const InstallFixture&, const fs::path& outside)> make;
  const char* link;  // the entry named, relative to the game folder
  // Where the message says it leads, relative to the folder that holds the
  // game folder and `outside`.
  const char* leads;
  const char* says;  // the words naming what is wrong
};

const LinkCase kCases[] = {
    {"device node outside the game", When::kAfterTheBackup,
     [](const InstallFixture& install, const fs::path& outside) {
       // A character device where the system lets us make one, a pipe
       // elsewhere: either would become a file if written through.
       const fs::path node = outside / "node";
       if (::mknod(node.c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0) {
         ASSERT_EQ(::mkfifo(node.c_str(), 0666), 0);
       }
       Link(install, "objects_dp/bunker.dp", node);
     },
     "objects_dp/bunker.dp", "outside/node", "leads outside the game folder"},
    {"ordinary file outside the game", When::kAfterTheBackup,
     [](const InstallFixture& install, const fs::path& outside) {
       MoveAndLink(install, "objects_dp/bunker.dp", outside / "bunker.dp");
     },
     "objects_dp/bunker.dp", "outside/bunker.dp",
     "leads outside the game folder"},
    {"ordinary file outside the game, before the backup",
     When::kBeforeTheBackup,
     [](const InstallFixture& install, const fs::path& outside) {
       MoveAndLink(install, "objects_dp/bunker.dp", outside / "bunker.dp");
     },
     "objects_dp/bunker.dp", "outside/bunker.dp",
     "leads outside the game folder"},
    {"dangling towards a file outside", When::kAfterTheBackup,
     [](const InstallFixture& install, const fs::path& outside) {
       Link(install, "ships/kagero/kagero.dp", outside / "new.dp");
     },
     "ships/kagero/kagero.dp", "outside/new.dp",
     "leads outside the game folder"},
    {"profile into the backup tree", When::kAfterTheBackup,
     [](const InstallFixture& install, const fs::path&) {
       Link(install, "objects_dp/bunker.dp",
            "../tolvex/backups/objects_dp/bunker.dp");
     },
     "objects_dp/bunker.dp", "game/tolvex/backups/objects_dp/bunker.dp",
     "leads into tolvex's own folder"},
    {"backup copy to the game's profile", When::kAfterTheBackup,
     [](const InstallFixture& install, const fs::path&) {
       Link(install, "tolvex/backups/objects_dp/truck.dp",
            "../../../objects_dp/truck.dp");
     },
     "tolvex/backups/objects_dp/truck.dp", "game/objects_dp/truck.dp",
     "leads outside tolvex's folder"},
    {"backups folder to the game folder", When::kBeforeTheBackup,
     [](const InstallFixture& install, const fs::path&) {
       Link(install, "tolvex/backups", "..");
     },
     "tolvex/backups", "game", "leads outside tolvex's folder"},
    {"state file outside", When::kAfterTheBackup,
     [](const InstallFixture& install, const fs::path& outside) {
       MoveAndLink(install, "tolvex/tolvex.ini", outside / "tolvex.ini");
     },
     "tolvex/tolvex.ini", "outside/tolvex.ini",
     "leads outside tolvex's folder"},
    {"changed folder outside", When::kAfterTheBackup,
     [](const InstallFixture& install, const fs::path& outside) {
       fs::create_directories(outside / "changed");
       Link(install, "tolvex/changed", outside / "changed");
     },
     "tolvex/changed", "outside/changed", "leads outside tolvex's folder"},
    {"objects folder outside", When::kAfterTheBackup,
     [](const InstallFixture& install, const fs::path& outside) {
       MoveAndLink(install, "objects_dp", outside / "objects_dp");
     },
     "objects_dp", "outside/objects_dp", "leads outside the game folder"},
    {"one profile to another", When::kAfterTheBackup,
     [](const InstallFixture& install, const fs::path&) {
       Link(install, "objects_dp/tank.dp", "truck.dp");
     },
     "objects_dp/tank.dp", "game/objects_dp/truck.dp",
     "another profile: the two would be one file"},
};

// Every entry under `root` (regular files with their bytes, folders, and
// what each link points to), for "nothing changed".
std::map<std::string, std::string> Everything(const fs::path& root) {
  std::map<std::string, std::string> all =
      Snapshot(root, FolderEntries::kListed);
  for (const auto& entry : fs::recursive_directory_iterator(root))
    if (entry.is_symlink())
      all[fs::relative(entry.path(), root).string() + " ->"] =
          fs::read_symlink(entry.path()).string();
  return all;
}

TEST(InstallLinksTest, ALinkLeadingElsewhereStopsEveryRunBeforeItWrites) {
  for (const LinkCase& c : kCases) {
    SCOPED_TRACE(c.name);
    InstallFixture install;
    WriteInstall(install);
    const fs::path root = install.game().parent_path();
    const fs::path outside = root / "outside";
    fs::create_directories(outside);
    if (c.when == When::kAfterTheBackup) {
      ASSERT_EQ(install.Backup(0), 0);
    }
    c.make(install, outside);
    const auto before = Everything(root);

    std::vector<int> failed = {install.Backup(0), install.Swap(AxisFriendly),
                               install.Swap(Restore)};
    const std::string entry = (install.game() / c.link).string();
    const std::string leads = (fs::canonical(root) / c.leads).string();
    const std::vector<std::string> lines = install.recorder.Lines();
    // After a backup, the backup has nothing to do; before one, the swap
    // and the restore find none.
    const std::size_t first = c.when == When::kAfterTheBackup ? 1 : 0;
    EXPECT_EQ(failed,
              (std::vector<int>{c.when == When::kBeforeTheBackup, 1, 1}));
    ASSERT_FALSE(lines.empty());
    const std::string& shown = lines[0];
    EXPECT_NE(shown.find(entry + " "), std::string::npos) << shown;
    EXPECT_NE(shown.find(c.says), std::string::npos) << shown;
    EXPECT_NE(shown.find(leads), std::string::npos) << shown;
    EXPECT_NE(shown.find("Nothing was changed."), std::string::npos) << shown;
    if (first == 1) {
      EXPECT_EQ(lines, std::vector<std::string>(2, shown));
    }

    // Nothing changed, inside the game or out, and no copy lost its guns.
    EXPECT_EQ(Everything(root), before);
    if (fs::is_directory(install.work() / "backups")) {
      for (const auto& [path, bytes] : Snapshot(install.work() / "backups"))
        EXPECT_EQ(bytes.find(kStrippedLine), std::string::npos) << path;
    }
    if (std::string(c.name) == "device node outside the game") {
      const fs::file_status node = fs::status(outside / "node");
      EXPECT_TRUE(fs::is_character_file(node) || fs::is_fifo(node));
    }
  }
}

TEST(InstallLinksTest, ALinkThatStaysInsideTheGameIsWrittenThrough) {
  InstallFixture install;
  WriteInstall(install);
  const std::string original = install.Read("objects_dp/bunker.dp");
  ASSERT_EQ(install.Backup(0), 0);
  MoveAndLink(install, "objects_dp/bunker.dp",
              install.game() / "extra" / "bunker.dp");
  ASSERT_EQ(install.Swap(AxisFriendly), 0)
      << testing::PrintToString(install.recorder.Lines());
  EXPECT_TRUE(fs::is_symlink(install.game() / "objects_dp/bunker.dp"));
  EXPECT_EQ(install.Read("extra/bunker.dp"), StrippedProfile(original));
  ASSERT_EQ(install.Swap(Restore), 0);
  EXPECT_TRUE(fs::is_symlink(install.game() / "objects_dp/bunker.dp"));
  EXPECT_EQ(install.Read("extra/bunker.dp"), original);
  EXPECT_EQ(install.Read("tolvex/backups/objects_dp/bunker.dp"), original);
  EXPECT_TRUE(install.recorder.messages.empty());
}

}  // namespace
