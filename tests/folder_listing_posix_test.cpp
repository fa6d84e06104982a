// Letter-case-blind lookups in a folder whose listing a PosixDisk keeps
// between calls: every change to the folder, ours or another program's,
// shows in the next lookup.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/posix/posix_disk.h"
#include "support/folder_contents.h"
#include "support/scratch_folder.h"

namespace {
namespace fs = std::filesystem;
using testing_support::FilesIn;
using testing_support::ScratchFolder;

// The name as the folder spells it, as List gives it for a plain name; ""
// when there is none.
std::string OnDisk(platform::Disk& disk, const std::string& path) {
  const std::vector<platform::Entry> entries = disk.List(path);
  return entries.empty() ? "" : entries.front().name;
}

TEST(FolderListingTest, LookupsFollowEveryChangeToTheFolder) {
  ScratchFolder scratch;
  platform::PosixDisk disk;
  const fs::path folder = scratch.path() / "objects_dp";
  // Enough other names that a lookup is answered from a listing.
  for (int i = 0; i < 50; ++i)
    scratch.Write("objects_dp/filler_" + std::to_string(i) + ".dp", "x");
  scratch.Write("objects_dp/bunker.dp", "old");
  const std::string dir = scratch.DiskPath("OBJECTS_DP") + "\\";

  struct Step {
    const char* change;
    std::function<void()> apply;
    // Spellings looked up, and the name each should find ("" for none).
    std::vector<std::pair<std::string, std::string>> lookups;
  } steps[] = {
      {"first lookup", [] {}, {{"BUNKER.DP", "bunker.dp"}, {"TOWER.DP", ""}}},
      {"another program creates a file",
       [&] { scratch.Write("objects_dp/Tower.DP", "t"); },
       {{"tower.dp", "Tower.DP"}}},
      {"we replace a file: it keeps its name",
       [&] { ASSERT_TRUE(disk.Replace(dir + "Bunker.dp", "new").ok()); },
       {{"BUNKER.DP", "bunker.dp"}}},
      {"we delete a file named in another case",
       [&] { ASSERT_TRUE(disk.Remove(dir + "TOWER.dp").ok()); },
       {{"tower.dp", ""}}},
      {"another program renames a file",
       [&] { fs::rename(folder / "bunker.dp", folder / "pillbox.dp"); },
       {{"BUNKER.DP", ""}, {"PILLBOX.DP", "pillbox.dp"}}},
      {"another program renames a file away and back",
       [&] {
         fs::rename(folder / "pillbox.dp", folder / "flak.dp");
         fs::rename(folder / "flak.dp", folder / "pillbox.dp");
       },
       {{"FLAK.DP", ""}, {"PILLBOX.DP", "pillbox.dp"}}},
      {"we create a file whose name went away: it is named as we spell it",
       [&] { ASSERT_TRUE(disk.Replace(dir + "FLAK.DP", "f").ok()); },
       {{"flak.dp", "FLAK.DP"}}},
      {"two names that fold alike: the first in NTFS order wins",
       [&] { scratch.Write("objects_dp/PILLBOX.DP", "p"); },
       {{"Pillbox.dp", "PILLBOX.DP"}}},
      {"the first of them goes",
       [&] { fs::remove(folder / "PILLBOX.DP"); },
       {{"Pillbox.dp", "pillbox.dp"}}},
      {"a batch is committed (the listings are let go), then another "
       "program creates a file",
       [&] {
         disk.BeginBatch();
         ASSERT_TRUE(disk.Replace(dir + "flak.dp", "g").ok());
         ASSERT_TRUE(disk.CommitBatch(nullptr).ok());
         scratch.Write("objects_dp/Bunker2.dp", "b");
       },
       {{"BUNKER2.DP", "Bunker2.dp"}, {"FLAK.dp", "FLAK.DP"}}},
      {"the folder is replaced by another of the same name",
       [&] {
         fs::remove_all(folder);
         scratch.Write("objects_dp/Radar.dp", "r");
       },
       {{"RADAR.DP", "Radar.dp"}, {"PILLBOX.DP", ""}}},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.change);
    step.apply();
    for (const auto& [spelled, found] : step.lookups)
      EXPECT_EQ(OnDisk(disk, dir + spelled), found) << spelled;
  }
  EXPECT_EQ(scratch.Read("objects_dp/Radar.dp"), "r");
  // A write through another spelling rewrites the file, never adds one.
  ASSERT_TRUE(disk.Replace(dir + "radar.DP", "s").ok());
  EXPECT_EQ(FilesIn(folder), std::vector<std::string>{"Radar.dp"});
  EXPECT_EQ(scratch.Read("objects_dp/Radar.dp"), "s");
}

// More folders than the backend keeps listings for, visited in turn (the
// first last, so its listing is kept) while another program adds to the
// first: no lookup misses a name.
TEST(FolderListingTest, ManyFoldersInTurnStayCurrent) {
  ScratchFolder scratch;
  platform::PosixDisk disk;
  const std::string ships = scratch.DiskPath("SHIPS");
  const int kFolders = 20;
  for (int i = 0; i < kFolders; ++i)
    scratch.Write("ships/s" + std::to_string(i) + "/S.dp", "x");
  const std::pair<std::string, std::string> additions[] = {
      {"New0.dp", "NEW0.DP"}, {"New1.dp", "new1.DP"}};
  for (const auto& [added, spelled] : additions) {
    scratch.Write("ships/s0/" + added, "n");
    EXPECT_EQ(OnDisk(disk, ships + "\\S0\\" + spelled), added);
    for (int i = kFolders - 1; i >= 0; --i)
      EXPECT_EQ(OnDisk(disk, ships + "\\s" + std::to_string(i) + "\\s.DP"),
                "S.dp")
          << i;
  }
}

}  // namespace
