// Finding the games under the usual Wine prefixes.
#include "app/game_finder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/memory_disk.h"

namespace {

using testing_support::MemoryDisk;
using Folders = std::vector<std::string>;

TEST(GameFinderTest, TheUsualPlacesComeFromTheEnvironment) {
  const Folders roots = UsualGameRoots("/opt/prefix", "/home/ann");
  ASSERT_FALSE(roots.empty());
  EXPECT_EQ(roots.front(), "/opt/prefix");
  for (const char* expected :
       {"/home/ann/.wine", "/home/ann/.steam/steam/steamapps/compatdata",
        "/home/ann/.local/share/bottles/bottles", "/home/ann/Games"})
    EXPECT_NE(std::find(roots.begin(), roots.end(), expected), roots.end())
        << expected;
  // Neither a relative prefix nor a relative home names a place.
  EXPECT_TRUE(UsualGameRoots("prefix", "home").empty());
  EXPECT_TRUE(UsualGameRoots(nullptr, nullptr).empty());
}

TEST(GameFinderTest, FindsEachGameUnderPrefixesAndLaunchersOnce) {
  MemoryDisk disk;
  // ~/.wine: CFS2 where its installer puts it, the executable in capitals.
  disk.WriteFile(
      "/home/ann/.wine/drive_c/Program Files/Microsoft Games/CFS2/CFS2.EXE",
      "");
  // Steam's compatibility layer: compatdata/<id>/pfx/drive_c.
  disk.WriteFile(
      "/home/ann/.steam/steam/steamapps/compatdata/123/pfx/drive_c/"
      "Games/CFS/combatfs.exe",
      "");
  // A Lutris game folder: ~/Games/<game>/drive_c.
  disk.WriteFile("/home/ann/Games/cfs2/drive_c/GOG Games/CFS2/cfs2.exe", "");
  // Not games: too deep, inside the prefix's system folder, a folder named
  // like the executable.
  disk.WriteFile("/home/ann/.wine/drive_c/a/b/c/d/e/cfs2.exe", "");
  disk.WriteFile("/home/ann/.wine/drive_c/windows/CFS2/cfs2.exe", "");
  disk.MakeFolders("/home/ann/.wine/drive_c/Old/cfs2.exe");

  const Folders roots = UsualGameRoots(nullptr, "/home/ann");
  // ~/.wine given twice (as $WINEPREFIX too) still finds its game once.
  Folders twice = roots;
  twice.insert(twice.begin(), "/home/ann/.wine");
  for (const Folders& searched : {roots, twice}) {
    const Folders games = FindGames(disk, searched);
    EXPECT_EQ(games,
              (Folders{"/home/ann/.wine/drive_c/Program Files/Microsoft "
                       "Games/CFS2",
                       "/home/ann/Games/cfs2/drive_c/GOG Games/CFS2",
                       "/home/ann/.steam/steam/steamapps/compatdata/123/pfx/"
                       "drive_c/Games/CFS"}));
  }
}

TEST(GameFinderTest, NoPrefixNoGame) {
  MemoryDisk disk;
  disk.MakeFolders("/home/bob");
  EXPECT_TRUE(FindGames(disk, UsualGameRoots(nullptr, "/home/bob")).empty());
}

}  // namespace
