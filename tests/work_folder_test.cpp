// Which folder a start works in: the current folder when it is a game's
// tolvex folder (or the game folder's), else the program's own folder when
// that is one; a folder named on the command line as -C takes it.
#include "app/work_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "platform/system_disk.h"
#include "support/memory_disk.h"
#include "support/scratch_folder.h"

namespace {

namespace fs = std::filesystem;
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
      // A shortcut whose "Start in" is the game folder, as -C naming it.
      {"started in the game folder, the program elsewhere", "C:\\Games\\CFS2",
       "C:\\Tools", WorkFolderOf(disk, "C:\\Games\\CFS2")},
      {"started in a game folder, the program in another game's",
       "C:\\Games\\CFS1", game, WorkFolderOf(disk, "C:\\Games\\CFS1")},
  };
  for (const Case& c : cases)
    EXPECT_EQ(PickWorkFolder(disk, c.current, c.program), c.expected) << c.what;
  // A game folder's work folder is its tolvex folder.
  EXPECT_TRUE(IsGameWorkFolder(disk, WorkFolderOf(disk, "C:\\Games\\CFS2")));
}

// A window started on a folder (-C, or a game chosen) works where the command
// line's -C would: a game folder stands for its tolvex folder, made when
// missing; a work folder is taken as it is; a folder that is not there is
// refused, naming it, before anything is made.
TEST(StartWorkFolderTest, AGameFolderStandsForItsTolvexFolderMadeWhenMissing) {
  testing_support::ScratchFolder scratch;
  scratch.Write("game/CFS2.EXE", "");
  scratch.MakeFolder("game/objects_dp");
  const auto disk = platform::NewSystemDisk();
  const fs::path game = fs::canonical(scratch.path() / "game");
  const fs::path work = game / "tolvex";
  for (const fs::path& named : {game, work, scratch.path() / "game" / "."}) {
    std::string error;
    EXPECT_EQ(fs::path(StartWorkFolder(*disk, named.string(), error)), work)
        << named;
    EXPECT_EQ(error, "");
    EXPECT_TRUE(fs::is_directory(work)) << named;
  }
  // Any other folder is taken as it is and nothing is made in it.
  std::string error;
  EXPECT_EQ(
      fs::path(StartWorkFolder(*disk, (game / "objects_dp").string(), error)),
      game / "objects_dp");
  EXPECT_FALSE(fs::exists(game / "objects_dp" / "tolvex"));

  const std::string missing = (scratch.path() / "gone").string();
  EXPECT_EQ(StartWorkFolder(*disk, missing, error), "");
  EXPECT_TRUE(error.starts_with("Cannot work in " + missing + "\n")) << error;
  EXPECT_FALSE(fs::exists(scratch.path() / "gone"));
}

}  // namespace
