// Which folder a start works in when none was named: the current folder when
// it is a game's tolvex folder, else the program's own folder when that is.
#include "app/work_folder.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "support/memory_disk.h"

namespace {

using testing_support::MemoryDisk;

// C:\Games\CFS2 (CFS2.EXE in capitals, as installers write it) with its
// tolvex folder, and C:\Other, which holds no game.
class WorkFolderTest : public ::testing::Test {
 protected:
  WorkFolderTest() {
    disk.WriteFile("C:\\Games\\CFS2\\CFS2.EXE", "");
    disk.MakeFolders("C:\\Games\\CFS2\\tolvex");
    disk.WriteFile("C:\\Games\\CFS1\\COMBATFS.EXE", "");
    disk.MakeFolders("C:\\Games\\CFS1\\tolvex");
    disk.MakeFolders("C:\\Other\\tolvex");
  }
  MemoryDisk disk;
};

TEST_F(WorkFolderTest, EitherGameMakesAWorkFolderAndNothingElseDoes) {
  EXPECT_TRUE(IsGameWorkFolder(disk, "C:\\Games\\CFS2\\tolvex"));
  EXPECT_TRUE(IsGameWorkFolder(disk, "C:\\Games\\CFS1\\tolvex"));
  EXPECT_FALSE(IsGameWorkFolder(disk, "C:\\Other\\tolvex"));
  EXPECT_FALSE(IsGameWorkFolder(disk, "C:\\Games\\CFS2"));
  EXPECT_FALSE(IsGameWorkFolder(disk, "C:\\Missing"));
}

TEST_F(WorkFolderTest, PicksTheCurrentFolderFirstThenTheProgramsOwn) {
  const std::string game = "C:\\Games\\CFS2\\tolvex";
  const std::string otherGame = "C:\\Games\\CFS1\\tolvex";
  struct Case {
    const char* what;
    std::string current;
    std::optional<std::string> program;
    std::string expected;
  } cases[] = {
      {"started in its folder", game, game, game},
      {"a shortcut that starts in C:\\", "C:\\", game, game},
      {"started in another game's folder", otherGame, game, otherGame},
      {"neither is a game's folder", "C:\\Other\\tolvex", "C:\\Other",
       "C:\\Other\\tolvex"},
      {"the program's folder unknown", "C:\\", std::nullopt, "C:\\"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(PickWorkFolder(disk, c.current, c.program), c.expected) << c.what;
}

}  // namespace
