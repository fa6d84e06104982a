// Live profiles changed since the backup, on the system's disk and on the
// MemoryDisk: Swap and Restore keep their bytes in the work folder's
// "changed" folder before replacing them, and say so; Re-backup takes them
// in as the new originals, but for those tolvex stripped; nothing is
// replaced before its copy is written, and nothing kept is ever taken for a
// profile.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "app/profile_tool.h"
#include "install/layout.h"
#include "platform/display_path.h"
#include "profiles/changed_profiles.h"
#include "support/disk_calls.h"
#include "support/fault_disk.h"
#include "support/game_files.h"
#include "support/install_fixture.h"
#include "support/shown_texts.h"
#include "support/small_installs.h"
#include "support/test_game.h"

namespace {
using testing_support::Backend;
using testing_support::Crlf;
using testing_support::InstallFixture;
using testing_support::MessageRecorder;
using testing_support::StrippedProfile;
using testing_support::TestGame;
using testing_support::WriteKageroInstall;
using Files = std::map<std::string, std::string>;
using Lines = std::vector<std::string>;

// The fixture's profile given true, with CRLF line ends: the bytes the first start's backup holds
// for every profile these cases touch.
const std::string kOriginal = Crlf(InstallFixture::Profile(true));
// A mod's update of a profile: one more section.
const std::string kModded = kOriginal + "[smoke]\r\ncolour=2\r\n";
// A profile tolvex stripped, then edited.
const std::string kStrippedModded = StrippedProfile(kOriginal) + "x=1\r\n";

using testing_support::shown::Fyi;
// Each expected notice is passed through Fyi, so it compares directly with what
// MessageRecorder::Lines returns.
const std::string kAxisSwapped = Fyi(testing_support::shown::kAxisSwapped);
const std::string kAlliedSwapped = Fyi(testing_support::shown::kAlliedSwapped);
const std::string kRestored = Fyi(testing_support::shown::kRestored);
const std::string kReBackedUp = Fyi(testing_support::shown::kReBackedUp);
// The notice for `count` backup copies that a re-backup replaced and kept in the "changed" folder.
std::string KeptBackupCopies(int count) {
  return Fyi(testing_support::shown::KeptBackupCopies(count));
}
// The notice for `count` changed live profiles kept before being replaced.
std::string Kept(int count) {
  return Fyi(testing_support::shown::KeptChanged(count));
}

enum class Command { kAxis, kAllied, kRestore, kReBackup };

// Returns the command's own success; the final false is reached only for a value outside the enum.
bool RunCommand(ProfileTool& tool, Command command) {
  switch (command) {
    case Command::kAxis:
      return tool.Swap(AxisFriendly);
    case Command::kAllied:
      return tool.Swap(AlliedFriendly);
    case Command::kRestore:
      return tool.Swap(Restore);
    case Command::kReBackup:
      return tool.ReBackup();
  }
  return false;
}

// The files under `prefix`, by their path after it.
Files Under(const Files& files, const std::string& prefix) {
  Files under;
  // With prefix "tolvex/changed/", "tolvex/changed/objects_dp/bunker.dp" becomes
  // "objects_dp/bunker.dp"; paths not under the prefix are dropped.
  for (const auto& [path, bytes] : files)
    if (path.starts_with(prefix)) under[path.substr(prefix.size())] = bytes;
  return under;
}

// One scenario. `kept` is compared whole, while `after` only checks the paths it lists, so other
// files may differ freely.
struct ChangedCase {
  const char* name;
  // After the first start (and its backup), before the command.
  std::function<void(TestGame&, ProfileTool&)> prepare;
  Command command;
  Lines messages;  // what the command shows, in order
  Files kept;      // the "changed" folder afterwards, all of it
  Files after;     // files afterwards, by path in the game folder
};

const ChangedCase kCases[] = {
    {"Swap keeps a changed object profile",
     [](TestGame& game, ProfileTool&) {
       // Axis strips the bunker, so its modded bytes must reach the "changed" folder before the
       // stripped copy replaces them.
       game.WriteRaw("objects_dp/bunker.dp", kModded);
     },
     Command::kAxis,
     {kAxisSwapped, Kept(1)},
     {{"objects_dp/bunker.dp", kModded}},
     {{"objects_dp/bunker.dp", StrippedProfile(kOriginal)},
      {"tolvex/backups/objects_dp/bunker.dp", kOriginal}}},
    {"Restore keeps a changed ship profile",
     [](TestGame& game, ProfileTool&) {
       game.WriteRaw("ships/kagero/kagero.dp", kModded);
     },
     Command::kRestore,
     {kRestored, Kept(1)},
     {{"ships/kagero/kagero.dp", kModded}},
     {{"ships/kagero/kagero.dp", kOriginal}}},
    {"each changed profile counts",
     [](TestGame& game, ProfileTool&) {
       game.WriteRaw("objects_dp/pillbox.dp", kModded);
       // Two profiles with different bytes are kept separately, so the notice counts 2.
       game.WriteRaw("ships/kagero/kagero.dp", kModded + "y=2\r\n");
     },
     Command::kAllied,
     {kAlliedSwapped, Kept(2)},
     {{"objects_dp/pillbox.dp", kModded},
      {"ships/kagero/kagero.dp", kModded + "y=2\r\n"}},
     {{"objects_dp/pillbox.dp", StrippedProfile(kOriginal)},
      {"ships/kagero/kagero.dp", kOriginal}}},
    {"a profile stripped by the last swap is no change",
     [](TestGame&, ProfileTool& tool) { EXPECT_TRUE(tool.Swap(AxisFriendly)); },
     Command::kAllied,
     {kAlliedSwapped},
     {},
     {{"objects_dp/bunker.dp", kOriginal},
      {"objects_dp/pillbox.dp", StrippedProfile(kOriginal)}}},
    {"a stripped profile edited since is a change",
     [](TestGame& game, ProfileTool& tool) {
       // The swap leaves the bunker stripped; the edit below makes it differ from both the backup
       // and its stripped form, so it counts as changed.
       EXPECT_TRUE(tool.Swap(AxisFriendly));
       game.WriteRaw("objects_dp/bunker.dp", kStrippedModded);
     },
     Command::kRestore,
     {kRestored, Kept(1)},
     {{"objects_dp/bunker.dp", kStrippedModded}},
     {{"objects_dp/bunker.dp", kOriginal}}},
    {"a missing profile is no change",
     [](TestGame& game, ProfileTool&) { game.Remove("objects_dp/bunker.dp"); },
     Command::kAxis,
     {kAxisSwapped},
     {},
     {{"objects_dp/bunker.dp", StrippedProfile(kOriginal)}}},
    {"bytes kept already are not kept twice",
     [](TestGame& game, ProfileTool&) {
       // The same bytes already sit under another name that differs only in case; no new file
       // appears, yet the notice still counts the profile.
       game.WriteRaw("tolvex/changed/objects_dp/bunker.dp", "older");
       game.WriteRaw("tolvex/changed/objects_dp/BUNKER (4).DP", kModded);
       game.WriteRaw("objects_dp/bunker.dp", kModded);
     },
     Command::kRestore,
     {kRestored, Kept(1)},
     {{"objects_dp/bunker.dp", "older"}, {"objects_dp/BUNKER (4).DP", kModded}},
     {{"objects_dp/bunker.dp", kOriginal}}},
    {"other bytes under the name: the first free name",
     [](TestGame& game, ProfileTool&) {
       // Trace: "bunker.dp" holds other bytes, "(2)" is a folder, "(3)" holds other bytes and
       // "(x)" is no number. The copy lands at "(4)".
       game.WriteRaw("tolvex/changed/objects_dp/bunker.dp", "older");
       game.WriteRaw("tolvex/changed/objects_dp/bunker (3).dp", "other");
       game.WriteRaw("tolvex/changed/objects_dp/bunker (x).dp", "not kept");
       game.MakeFolder("tolvex/changed/objects_dp/bunker (2).dp");
       game.WriteRaw("objects_dp/bunker.dp", kModded);
     },
     Command::kRestore,
     {kRestored, Kept(1)},
     {{"objects_dp/bunker.dp", "older"},
      {"objects_dp/bunker (3).dp", "other"},
      {"objects_dp/bunker (x).dp", "not kept"},
      {"objects_dp/bunker (4).dp", kModded}},
     {{"objects_dp/bunker.dp", kOriginal}}},
    {"a name freed since is used again",
     [](TestGame& game, ProfileTool&) {
       // The plain name is free here, so the copy takes "bunker.dp" even though "(3)" is in use.
       game.WriteRaw("tolvex/changed/objects_dp/bunker (3).dp", "other");
       game.WriteRaw("objects_dp/bunker.dp", kModded);
     },
     Command::kRestore,
     {kRestored, Kept(1)},
     {{"objects_dp/bunker.dp", kModded}, {"objects_dp/bunker (3).dp", "other"}},
     {{"objects_dp/bunker.dp", kOriginal}}},
    {"Re-backup takes a changed profile in and keeps the copy it replaces",
     [](TestGame& game, ProfileTool& tool) {
       // After the swap the ship profile is written with a mod's bytes. Re-backup makes them the
       // backup copy, keeps the old copy, and restores the stripped bunker.
       EXPECT_TRUE(tool.Swap(AxisFriendly));
       game.WriteRaw("ships/kagero/kagero.dp", kModded);
     },
     Command::kReBackup,
     {kReBackedUp, KeptBackupCopies(1)},
     {{"ships/kagero/kagero.dp", kOriginal}},
     {{"ships/kagero/kagero.dp", kModded},
      {"tolvex/backups/ships/kagero/kagero.dp", kModded},
      {"objects_dp/bunker.dp", kOriginal}}},
    {"Re-backup keeps and restores a stripped profile edited since",
     [](TestGame& game, ProfileTool& tool) {
       // The edited stripped bunker is kept and restored from the backup, which is left as it was.
       // The modded pillbox is taken in, and its old backup copy is kept.
       EXPECT_TRUE(tool.Swap(AxisFriendly));
       game.WriteRaw("objects_dp/bunker.dp", kStrippedModded);
       game.WriteRaw("objects_dp/pillbox.dp", kModded);
     },
     Command::kReBackup,
     {kReBackedUp, Kept(1), KeptBackupCopies(1)},
     {{"objects_dp/bunker.dp", kStrippedModded},
      {"objects_dp/pillbox.dp", kOriginal}},
     {{"objects_dp/bunker.dp", kOriginal},
      {"tolvex/backups/objects_dp/bunker.dp", kOriginal},
      {"objects_dp/pillbox.dp", kModded},
      {"tolvex/backups/objects_dp/pillbox.dp", kModded}}},
    {"Re-backup keeps a replaced copy beside other bytes, and once",
     [](TestGame& game, ProfileTool&) {
       // The old bunker copy finds "bunker.dp" taken by other bytes, so it goes to "bunker
       // (2).dp". The pillbox copy already exists under another name, so it is not written, though
       // it is still counted among the 2.
       game.WriteRaw("tolvex/changed/objects_dp/bunker.dp", "older");
       game.WriteRaw("tolvex/changed/objects_dp/PILLBOX (3).DP", kOriginal);
       game.WriteRaw("objects_dp/bunker.dp", kModded);
       game.WriteRaw("objects_dp/pillbox.dp", kModded);
     },
     Command::kReBackup,
     {kReBackedUp, KeptBackupCopies(2)},
     {{"objects_dp/bunker.dp", "older"},
      {"objects_dp/bunker (2).dp", kOriginal},
      {"objects_dp/PILLBOX (3).DP", kOriginal}},
     {{"tolvex/backups/objects_dp/bunker.dp", kModded},
      {"tolvex/backups/objects_dp/pillbox.dp", kModded}}},
    {"Re-backup keeps no copy that its backup leaves in place",
     [](TestGame& game, ProfileTool&) {
       // No guns now: the backup passes it over and its copy stays.
       game.WriteRaw("objects_dp/bunker.dp",
                     Crlf(InstallFixture::Profile(false)));
       // Listed no more by its ship's configuration: the same.
       game.Write("ships/kagero/ship.cfg",
                  InstallFixture::ShipConfig({"kagero_sunk"}));
       // Write, unlike WriteRaw, yields the CRLF bytes here, since the backup copy of this profile
       // is expected to equal kOriginal.
       game.Write("ships/kagero/kagero_sunk.dp", InstallFixture::Profile(true));
       game.WriteRaw("ships/kagero/kagero.dp", kModded);
     },
     Command::kReBackup,
     {kReBackedUp},
     {},
     {{"tolvex/backups/objects_dp/bunker.dp", kOriginal},
      {"tolvex/backups/ships/kagero/kagero.dp", kOriginal},
      {"tolvex/backups/ships/kagero/kagero_sunk.dp", kOriginal}}},
};

// Every test below runs once on each Backend named at the end of the file.
class ChangedProfileTest : public testing::TestWithParam<Backend> {};

TEST_P(ChangedProfileTest, IsKeptOrTakenInNeverLost) {
  // Each case gets a fresh game and tool, so no case sees another's files.
  for (const ChangedCase& c : kCases) {
    SCOPED_TRACE(c.name);
    TestGame game(GetParam());
    WriteKageroInstall(game);
    MessageRecorder shown;
    ProfileTool tool(game.disk(), shown);
    // Start makes the first backup that each case's "changed" test is measured against.
    ASSERT_EQ(tool.Start(game.WorkDir()), ProfileTool::StartResult::kStarted);
    c.prepare(game, tool);
    // The snapshot is taken after prepare and the messages cleared, so only the command's own
    // output and new files are checked.
    const Files before = game.Files();
    shown.messages.clear();

    EXPECT_TRUE(RunCommand(tool, c.command));
    EXPECT_EQ(shown.Lines(), c.messages);
    const Files after = game.Files();
    EXPECT_EQ(Under(after, "tolvex/changed/"), c.kept);
    for (const auto& [path, bytes] : c.after) {
      auto it = after.find(path);
      ASSERT_NE(it, after.end()) << path;
      EXPECT_EQ(it->second, bytes) << path;
    }
    // Nothing kept is taken for a profile: no file appears in the game or
    // in the backup but those the case expects (a missing profile comes
    // back, a re-backup copies).
    for (const auto& [path, bytes] : after) {
      // Only new files in the game's profile folders or the backup are checked; those that existed
      // before and those in "changed" are skipped.
      if (before.count(path) || path.starts_with("tolvex/changed/") ||
          !(path.starts_with("objects_dp/") || path.starts_with("ships/") ||
            path.starts_with("tolvex/backups/")))
        continue;
      EXPECT_TRUE(c.after.count(path)) << "new file " << path;
    }
    // The count the notice gives is the swap's report.
    int count = 0;
    // The count is read from the notice: "FYI: 2 changed profile(s) saved…" gives stoi("2
    // changed…") = 2, and 0 when no such notice is shown.
    for (const std::string& line : c.messages)
      if (line.find(" changed profile(s) saved") != std::string::npos)
        count = std::stoi(line.substr(std::string("FYI: ").size()));
    EXPECT_EQ(tool.lastSwap().keptChanged, count);
    int copies = 0;
    for (const std::string& line : c.messages)
      if (line.find(" backed-up profile(s) saved") != std::string::npos)
        copies = std::stoi(line.substr(std::string("FYI: ").size()));
    EXPECT_EQ(tool.lastSwap().keptBackupCopies, copies);
  }
}

// Whatever fails while a changed profile is being kept, the profile is not
// replaced: the run stops with the failure, naming the file and why, and
// says what it kept before.
TEST_P(ChangedProfileTest, IsNotReplacedWhenItCannotBeKept) {
  using testing_support::DiskOp;
  // Each case makes one disk call fail. The first three fail before anything is kept; the last two
  // fail on the ship profile after the bunker was kept, so a Kept(1) notice follows.
  struct Case {
    DiskOp op;
    const char* pathEnd;  // the call that fails, "/"-separated
    std::string message;  // {W} stands for the work folder
    Lines after;          // the messages after the swap's own failure
  } cases[] = {
      {DiskOp::kRead,
       "tolvex/../objects_dp/bunker.dp",
       "Could not read {W}\\..\\objects_dp\\bunker.dp",
       {}},
      {DiskOp::kMakeFolder,
       "tolvex/changed",
       "Could not create {W}\\changed",
       {}},
      {DiskOp::kReplace,
       "changed/objects_dp/bunker.dp",
       "Could not write {W}\\changed\\objects_dp\\bunker.dp",
       {}},
      {DiskOp::kMakeFolder,
       "changed/ships/kagero",
       "Could not create {W}\\changed\\ships\\kagero",
       {Kept(1)}},
      {DiskOp::kReplace,
       "changed/ships/kagero/kagero.dp",
       "Could not write {W}\\changed\\ships\\kagero\\kagero.dp",
       {Kept(1)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    TestGame game(GetParam());
    WriteKageroInstall(game);
    // FaultDisk wraps the game's disk, so only the tool's calls can fail, not the test's own reads
    // and writes.
    testing_support::FaultDisk disk(game.disk());
    MessageRecorder shown;
    ProfileTool tool(disk, shown);
    ASSERT_EQ(tool.Start(game.WorkDir()), ProfileTool::StartResult::kStarted);
    // Both profiles differ from the backup, so both must be kept before either is stripped.
    game.WriteRaw("objects_dp/bunker.dp", kModded);
    game.WriteRaw("ships/kagero/kagero.dp", kModded);
    shown.messages.clear();
    // The failure hits the given operation on any path ending in pathEnd, compared "/"-separated.
    disk.FailWhen(c.op, [&](const std::string& path) {
      return testing_support::PathEndsWith(path, c.pathEnd);
    });

    EXPECT_FALSE(tool.Swap(AxisFriendly));
    // The action, then the file in the system's own form.
    std::string message = c.message;
    // "{W}" becomes the work folder joined with the rest of the message, passed through
    // DisplayPath. The whole path therefore appears in the system's own form.
    const std::size_t at = message.find("{W}");
    message = message.substr(0, at) +
              platform::DisplayPath(game.WorkDir() + message.substr(at + 3));
    // The failing call's error with its injected reason comes first, then the swap's own error,
    // then the notices for what was kept before the failure.
    Lines expected{"Error: " + message + "\n" + testing_support::kInjectedFault,
                   "Error: Error swapping to friendly Axis DP's."};
    expected.insert(expected.end(), c.after.begin(), c.after.end());
    EXPECT_EQ(shown.Lines(), expected);
    // The ship profile is never replaced in any case, since every failure comes at or before its
    // copy is written.
    EXPECT_EQ(game.Read("ships/kagero/kagero.dp"), kModded);
    // With nothing kept the bunker is untouched; once its copy exists, it was stripped. Each
    // profile is thus kept, then replaced, before the next begins.
    if (c.after.empty()) {
      EXPECT_EQ(game.Read("objects_dp/bunker.dp"), kModded);
    } else {
      EXPECT_EQ(game.Read("objects_dp/bunker.dp"), StrippedProfile(kOriginal));
      EXPECT_EQ(game.Read("tolvex/changed/objects_dp/bunker.dp"), kModded);
    }
  }
}

// A run that keeps many profiles lists each "changed" folder once, however
// many it keeps there, so that its cost grows with them and no faster.
TEST_P(ChangedProfileTest, EachKeptFolderIsListedOnce) {
  TestGame game(GetParam());
  WriteKageroInstall(game);
  // Twenty extra profiles in one folder make a per-profile listing show up as twenty repeated list
  // calls.
  for (int i = 0; i < 20; ++i)
    game.Write("objects_dp/gun" + std::to_string(i) + ".dp",
               InstallFixture::Profile(true));
  testing_support::FaultDisk disk(game.disk());
  MessageRecorder shown;
  ProfileTool tool(disk, shown);
  ASSERT_EQ(tool.Start(game.WorkDir()), ProfileTool::StartResult::kStarted);
  // Appending a line makes every profile under these two folders differ from its backup, so every
  // one must be kept.
  for (const auto& [path, bytes] : game.Files()) {
    if (path.starts_with("objects_dp/") || path.starts_with("ships/kagero/"))
      if (path.ends_with(".dp")) game.WriteRaw(path, bytes + "x=1\r\n");
  }
  // The calls made by Start and the setup are cleared, so only the Restore's list calls are
  // checked.
  disk.ClearCalls();
  EXPECT_TRUE(tool.Swap(Restore));
  // That is the 20 added profiles and the three others under those folders.
  EXPECT_EQ(tool.lastSwap().keptChanged, 23);
  std::vector<std::string> listed;
  // Only listings inside "changed" are kept, cut to start at that word and "/"-separated. Exactly
  // one per folder is expected, in that order.
  for (const std::string& path :
       testing_support::PathsOf(disk, testing_support::DiskOp::kList))
    if (path.find("changed") != std::string::npos)
      listed.push_back(
          testing_support::Slashed(path.substr(path.find("changed"))));
  EXPECT_EQ(listed,
            (Lines{"changed/objects_dp/*.dp", "changed/ships/kagero/*.dp"}));
  // The last added profile is kept as well, so the single listing did not cut the run short.
  EXPECT_EQ(game.Files().count("tolvex/changed/objects_dp/gun19.dp"), 1u);
}

// Each instance is named after its backend, so a failure shows which disk it ran on.
INSTANTIATE_TEST_SUITE_P(Disks, ChangedProfileTest,
                         testing::Values(Backend::kSystem, Backend::kMemory),
                         [](const auto& info) {
                           return std::string(
                               testing_support::BackendName(info.param));
                         });

}  // namespace
