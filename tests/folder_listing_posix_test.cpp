// Letter-case-blind lookups in a folder whose listing the POSIX backend
// keeps between calls: every change to the folder, ours or another
// program's, shows in the next lookup.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "support/folder_contents.h"
#include "support/install_fixture.h"

namespace {
namespace fs = std::filesystem;
using testing_support::FilesIn;
using testing_support::InstallFixture;

// The name as the folder spells it, as _findfirst gives it for a plain name;
// "" when there is none.
std::string OnDisk(const std::string& path) {
  platform::FindData data;
  std::intptr_t handle = platform::_findfirst(path.c_str(), &data);
  if (handle == -1) return "";
  platform::_findclose(handle);
  return data.name;
}

TEST(FolderListingTest, LookupsFollowEveryChangeToTheFolder) {
  InstallFixture install;
  const fs::path folder = install.game() / "objects_dp";
  // Enough other names that a lookup is answered from a listing.
  for (int i = 0; i < 50; ++i)
    install.WriteRaw("objects_dp/filler_" + std::to_string(i) + ".dp", "x");
  install.WriteRaw("objects_dp/bunker.dp", "old");
  const std::string dir = "..\\OBJECTS_DP\\";

  struct Step {
    const char* change;
    std::function<void()> apply;
    // Spellings looked up, and the name each should find ("" for none).
    std::vector<std::pair<std::string, std::string>> lookups;
  } steps[] = {
      {"first lookup", [] {}, {{"BUNKER.DP", "bunker.dp"}, {"TOWER.DP", ""}}},
      {"another program creates a file",
       [&] { install.WriteRaw("objects_dp/Tower.DP", "t"); },
       {{"tower.dp", "Tower.DP"}}},
      {"we replace a file: it keeps its name",
       [&] {
         ASSERT_TRUE(
             platform::ReplaceFileContents((dir + "Bunker.dp").c_str(), "new"));
       },
       {{"BUNKER.DP", "bunker.dp"}}},
      {"we delete a file named in another case",
       [&] { ASSERT_EQ(platform::remove((dir + "TOWER.dp").c_str()), 0); },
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
       [&] {
         ASSERT_TRUE(
             platform::ReplaceFileContents((dir + "FLAK.DP").c_str(), "f"));
       },
       {{"flak.dp", "FLAK.DP"}}},
      {"two names that fold alike: the first in NTFS order wins",
       [&] { install.WriteRaw("objects_dp/PILLBOX.DP", "p"); },
       {{"Pillbox.dp", "PILLBOX.DP"}}},
      {"the first of them goes",
       [&] { fs::remove(folder / "PILLBOX.DP"); },
       {{"Pillbox.dp", "pillbox.dp"}}},
      {"the folder is replaced by another of the same name",
       [&] {
         fs::remove_all(folder);
         install.WriteRaw("objects_dp/Radar.dp", "r");
       },
       {{"RADAR.DP", "Radar.dp"}, {"PILLBOX.DP", ""}}},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.change);
    step.apply();
    for (const auto& [spelled, found] : step.lookups)
      EXPECT_EQ(OnDisk(dir + spelled), found) << spelled;
  }
  EXPECT_EQ(install.Read("objects_dp/Radar.dp"), "r");
  // A write through another spelling rewrites the file, never adds one.
  ASSERT_TRUE(platform::ReplaceFileContents((dir + "radar.DP").c_str(), "s"));
  EXPECT_EQ(FilesIn(folder), std::vector<std::string>{"Radar.dp"});
  EXPECT_EQ(install.Read("objects_dp/Radar.dp"), "s");
}

// More folders than the backend keeps listings for, visited in turn (the
// first last, so its listing is kept) while another program adds to the
// first: no lookup misses a name.
TEST(FolderListingTest, ManyFoldersInTurnStayCurrent) {
  InstallFixture install;
  const int kFolders = 20;
  for (int i = 0; i < kFolders; ++i)
    install.WriteRaw("ships/s" + std::to_string(i) + "/S.dp", "x");
  const std::pair<std::string, std::string> additions[] = {
      {"New0.dp", "NEW0.DP"}, {"New1.dp", "new1.DP"}};
  for (const auto& [added, spelled] : additions) {
    install.WriteRaw("ships/s0/" + added, "n");
    EXPECT_EQ(OnDisk("..\\SHIPS\\S0\\" + spelled), added);
    for (int i = kFolders - 1; i >= 0; --i)
      EXPECT_EQ(OnDisk("..\\ships\\s" + std::to_string(i) + "\\s.DP"), "S.dp")
          << i;
  }
}

}  // namespace
