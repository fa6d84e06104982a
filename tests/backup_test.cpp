// The backup end to end on small installs: edition detection, what is
// copied, every message with its caption, and the failures it must report.
#include "profiles/backup.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "install/layout.h"
#include "platform/status.h"
#include "support/disk_calls.h"
#include "support/install_fixture.h"
#include "support/shown_texts.h"

namespace {
namespace fs = std::filesystem;
using testing_support::InstallFixture;

// Every backup failure shows under this caption. The recorder's lines read "caption: text", and
// the failure cases below build their expected lines that way.
constexpr const char* kBackupCaption = "Unable to complete backup";
// The single message a first backup shows, built with the shared helper so that this test follows
// its wording.
const std::string kNotice =
    testing_support::shown::Fyi(testing_support::shown::kBackedUp);

// Lists every file and folder below `root` as a relative path with forward slashes, with a
// trailing "/" on folders. A missing root gives an empty list instead of an iterator error.
std::vector<std::string> Tree(const fs::path& root) {
  std::vector<std::string> names;
  if (!fs::exists(root)) return names;
  for (const auto& e : fs::recursive_directory_iterator(root))
    names.push_back(fs::relative(e.path(), root).generic_string() +
                    (e.is_directory() ? "/" : ""));
  // Sorting by byte value puts upper-case names first, which is why "PILLBOX.DP" comes before
  // "bunker.dp" in the expected lists.
  std::sort(names.begin(), names.end());
  return names;
}

// A small CFS2 install: two object profiles with guns, one without, two
// ships of which one carries guns.
void WriteCfs2Install(const InstallFixture& install) {
  // Only the profiles written with guns (true) are expected in the backup: bunker, PILLBOX and
  // yamato.
  install.Write("objects_dp/bunker.dp", InstallFixture::Profile(true, 1));
  install.Write("objects_dp/PILLBOX.DP", InstallFixture::Profile(true, 2));
  install.Write("objects_dp/tree.dp", InstallFixture::Profile(false));
  // The config lists both of yamato's profiles, so both are read, yet only yamato.dp carries guns
  // and is copied.
  install.Write("ships/yamato/ship.cfg",
                InstallFixture::ShipConfig({"yamato", "yamato_aft"}));
  install.Write("ships/yamato/yamato.dp", InstallFixture::Profile(true, 2));
  install.Write("ships/yamato/yamato_aft.dp", InstallFixture::Profile(false));
  install.Write("ships/barge/ship.cfg", InstallFixture::ShipConfig({"barge"}));
  install.Write("ships/barge/barge.dp", InstallFixture::Profile(false));
}

// Backup(1) is the first-run call. It shows the notice, and the Backup(0) test below shows none.
TEST(BackupTest, FirstRunCopiesGunCarryingProfilesAndMarksCompletion) {
  InstallFixture install;
  WriteCfs2Install(install);
  const auto& recorder = install.recorder;
  // Backup returns 0 on success and 1 on failure, as the failure cases expect.
  EXPECT_EQ(install.Backup(1), 0);
  EXPECT_EQ(install.install().edition, kEditionCfs2);
  // barge has no gun-carrying profile, so it gets no folder, and yamato_aft.dp is left out of
  // yamato's folder.
  EXPECT_EQ(Tree(install.work() / "backups"),
            (std::vector<std::string>{
                "objects_dp/", "objects_dp/PILLBOX.DP", "objects_dp/bunker.dp",
                "ships/", "ships/yamato/", "ships/yamato/yamato.dp"}));
  EXPECT_EQ(install.Read("tolvex/backups/objects_dp/bunker.dp"),
            install.Read("objects_dp/bunker.dp"));
  // The state file is written with CRLF line ends.
  EXPECT_EQ(install.Read("tolvex/tolvex.ini"), "[MAIN]\r\nLAST_SAVE=4\r\n");
  // ASSERT, so that messages[0] below is known to exist.
  ASSERT_EQ(recorder.Lines(), std::vector<std::string>{kNotice});
  // The program's own notice, not its window's: it comes before the window.
  EXPECT_TRUE(recorder.messages[0].ownerless);
  EXPECT_EQ(recorder.messages[0].kind, MessageKind::kNotice);
}

// A re-backup shows nothing but still writes the state file.
TEST(BackupTest, NoNoticeForReBackup) {
  InstallFixture install;
  WriteCfs2Install(install);
  EXPECT_EQ(install.Backup(0), 0);
  EXPECT_TRUE(install.recorder.messages.empty());
  EXPECT_TRUE(install.Exists("tolvex/tolvex.ini"));
}

// This fixture holds combatfs.exe: removing it below is what makes detection fail.
TEST(BackupTest, PresentStateFileCopiesNothingButStillDetectsTheEdition) {
  InstallFixture install(1);
  WriteCfs2Install(install);
  // With a state file already present, nothing is copied and, even with Backup(1), no notice is
  // shown, yet the edition is still set.
  install.Write("tolvex/tolvex.ini", "[MAIN]\nLAST_SAVE=2\n");
  EXPECT_EQ(install.Backup(1), 0);
  EXPECT_EQ(install.install().edition, kEditionCfs);
  EXPECT_FALSE(install.Exists("tolvex/backups"));
  EXPECT_TRUE(install.recorder.messages.empty());

  // Without the executable, edition detection fails, and the edition found by the earlier run
  // stays in place.
  install.Remove("combatfs.exe");
  // The failure comes back to the caller, which shows it; the backup shows
  // nothing itself.
  const platform::Status failed = BackupGameProfiles(install.install(), 1);
  EXPECT_FALSE(failed.ok());
  // Unchanged by the failed detection.
  EXPECT_EQ(install.install().edition, kEditionCfs);
  EXPECT_EQ(failed.caption(), "Error");
  EXPECT_EQ(failed.text(),
            "Invalid installation!!!\nCould not locate CFS or CFS2 "
            "executable.\n\nTOLVEX must be in tolvex folder in\nyour main CFS "
            "or CFS2 folder");
  // On failure, prints what the recorder got.
  EXPECT_TRUE(install.recorder.messages.empty())
      << ::testing::PrintToString(install.recorder.Lines());
  // A failed run leaves the existing state file in place.
  EXPECT_TRUE(install.Exists("tolvex/tolvex.ini"));
}

// Both executables together are taken as CFS, so the ship folders written by WriteCfs2Install are
// not backed up and only objects_dp appears.
TEST(BackupTest, BothExecutablesMeanCfsWhichHasNoShips) {
  InstallFixture install(2);
  WriteCfs2Install(install);
  // An upper-case name, so detection has to ignore case to see both executables.
  install.WriteRaw("COMBATFS.EXE", "");
  EXPECT_EQ(install.Backup(0), 0);
  EXPECT_EQ(install.install().edition, kEditionCfs);
  EXPECT_EQ(Tree(install.work() / "backups"),
            (std::vector<std::string>{"objects_dp/", "objects_dp/PILLBOX.DP",
                                      "objects_dp/bunker.dp"}));
}

// Folder, file, section and key names all in odd case, and the SIM value in mixed case.
TEST(BackupTest, LetterCaseOfEveryNameIsIgnored) {
  InstallFixture install(0);
  install.WriteRaw("CFS2.EXE", "");
  install.Write("OBJECTS_DP/BUNKER.DP", InstallFixture::Profile(true, 1));
  install.Write("Ships/Yamato/SHIP.CFG", "[fltsim.0]\nsim=Yamato\n");
  install.Write("Ships/Yamato/YAMATO.DP", InstallFixture::Profile(true, 2));
  // Prints the recorded messages if the backup fails.
  EXPECT_EQ(install.Backup(0), 0)
      << ::testing::PrintToString(install.recorder.Lines());
  // Object names keep the enumeration's case; ship profiles the SIM value's,
  // with a lower-case ".dp".
  EXPECT_EQ(
      Tree(install.work() / "backups"),
      (std::vector<std::string>{"objects_dp/", "objects_dp/BUNKER.DP", "ships/",
                                "ships/Yamato/", "ships/Yamato/Yamato.dp"}));
}

TEST(BackupTest, ShipConfigurationsEdgeCases) {
  InstallFixture install;
  install.Write("objects_dp/bunker.dp", InstallFixture::Profile(true, 1));
  // A gap ends the list; a SIM listed twice is copied twice (same name).
  install.Write("ships/kongo/ship.cfg",
                "[FLTSIM.0]\nSIM=kongo\n[FLTSIM.1]\nSIM=kongo\n"
                "[FLTSIM.3]\nSIM=missing\n");
  // "missing" comes after the gap, so its absent profile is never opened and causes no failure.
  install.Write("ships/kongo/kongo.dp", InstallFixture::Profile(true, 2));
  // No ship.cfg, and a ship.cfg without SIM: nothing, no message.
  install.Write("ships/empty/readme.txt", "nothing");
  install.Write("ships/nosim/ship.cfg", "[FLTSIM.0]\ntitle=x\n");
  // A plain file without extension counts as a ship without ship.cfg; a
  // folder with a dot is not listed at all.
  install.Write("ships/stray", "x");
  // If this folder were listed, its absent gone.dp would fail the backup as in the failure cases.
  // The empty message list shows that it is skipped.
  install.Write("ships/v1.5/ship.cfg", InstallFixture::ShipConfig({"gone"}));
  EXPECT_EQ(install.Backup(0), 0)
      << ::testing::PrintToString(install.recorder.Lines());
  EXPECT_TRUE(install.recorder.messages.empty());
  // kongo.dp appears once: copying it twice writes the same name.
  EXPECT_EQ(Tree(install.work() / "backups" / "ships"),
            (std::vector<std::string>{"kongo/", "kongo/kongo.dp"}));
}

// Even with no gun-carrying profile anywhere, objects_dp/ and ships/ are still created (empty),
// but no folder for barge.
TEST(BackupTest, ProfilesWithoutGunsMakeNoShipFolderAndStillSucceed) {
  InstallFixture install;
  install.Write("objects_dp/tree.dp", InstallFixture::Profile(false));
  // A GUNS section whose only gun is empty counts as no guns.
  install.Write("objects_dp/empty.dp", "[GUNS.0]\nGUN.0=\n");
  install.Write("ships/barge/ship.cfg", InstallFixture::ShipConfig({"barge"}));
  install.Write("ships/barge/barge.dp", InstallFixture::Profile(false));
  EXPECT_EQ(install.Backup(0), 0);
  EXPECT_EQ(Tree(install.work() / "backups"),
            (std::vector<std::string>{"objects_dp/", "ships/"}));
}

// Each case: an install that fails, and the one message it must show.
TEST(BackupTest, FailuresShowTheirMessageAndWriteNoStateFile) {
  // Each case has a name for the trace, files written relative to the game folder and the message
  // that follows the caption. The last case shows that a SIM climbing out of its ship's folder is
  // refused even though the file it reaches exists.
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, std::string>> files;
    std::string message;
  } cases[] = {
      {"no object profiles",
       {{"objects_dp/readme.txt", "x"}},
       "Could not locate any original object DP's"},
      {"no ships folder",
       {{"objects_dp/a.dp", InstallFixture::Profile(true, 1)}},
       "Could not locate the original SHIPS folder"},
      {"ships without ships",
       {{"objects_dp/a.dp", InstallFixture::Profile(true, 1)},
        {"ships/empty/ship.cfg", "[FLTSIM.0]\n"}},
       "Could not locate any original ships"},
      {"SIM names a missing profile",
       {{"objects_dp/a.dp", InstallFixture::Profile(true, 1)},
        {"ships/kongo/ship.cfg", InstallFixture::ShipConfig({"kongo", "aft"})},
        {"ships/kongo/kongo.dp", InstallFixture::Profile(true, 1)}},
       "Error is original ship config 'kongo.cfg', could not open aft.dp"},
      {"SIM leaves the ship's folder",
       {{"objects_dp/a.dp", InstallFixture::Profile(true, 1)},
        {"ships/kongo/ship.cfg",
         InstallFixture::ShipConfig({"..\\..\\objects_dp\\a"})}},
       "Error is original ship config 'kongo.cfg', could not open "
       "..\\..\\objects_dp\\a.dp"},
  };
  // A fresh fixture per case, so one case's files never reach the next.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    InstallFixture install;
    for (const auto& [path, text] : c.files) install.Write(path, text);
    // A failure returns 1, records exactly one line and writes no state file.
    EXPECT_EQ(install.Backup(1), 1);
    EXPECT_EQ(install.recorder.Lines(),
              std::vector<std::string>{std::string(kBackupCaption) + ": " +
                                       c.message});
    EXPECT_FALSE(install.Exists("tolvex/tolvex.ini"));
  }
}

// Each case fails one disk call of kind `op` whose path matches `pathPart`. WithShownPath fills in
// {W} in the expected text, and the injected fault's text replaces {E}.
TEST(BackupTest, FailedCopiesFoldersAndStateWritesAreFailures) {
  using testing_support::DiskOp;
  struct Case {
    DiskOp op;
    const char* pathPart;
    std::string message;  // after the caption
  } cases[] = {
      {DiskOp::kMakeFolder, "backups",
       "Could not create BACKUP folder {W}\\backups\n{E}"},
      {DiskOp::kMakeFolder, "objects_dp",
       "Could not create BACKUP\\OBJECTS_DP folder "
       "{W}\\backups\\objects_dp\n{E}"},
      {DiskOp::kMakeFolder, "ships",
       "Could not create BACKUP\\SHIPS folder {W}\\backups\\ships\n{E}"},
      {DiskOp::kMakeFolder, "kongo", "Error creating a backup ship subfolder"},
      {DiskOp::kCopy, "PILLBOX.DP",
       "Could not back up {W}\\..\\objects_dp\\PILLBOX.DP\n{E}"},
      {DiskOp::kCopy, "kongo.dp",
       "Could not back up {W}\\..\\ships\\kongo\\kongo.dp\n{E}"},
      {DiskOp::kReplace, "tolvex.ini", "Could not write {W}\\tolvex.ini\n{E}"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    InstallFixture install;
    install.Write("objects_dp/bunker.dp", InstallFixture::Profile(true, 1));
    install.Write("objects_dp/PILLBOX.DP", InstallFixture::Profile(true, 2));
    install.Write("ships/kongo/ship.cfg",
                  InstallFixture::ShipConfig({"kongo"}));
    install.Write("ships/kongo/kongo.dp", InstallFixture::Profile(true, 2));
    std::string part = c.pathPart;
    // Folder faults match on the path's end, so a fault on "backups" does not also hit
    // backups\objects_dp. Copies and writes match anywhere in the path.
    bool folder = c.op == DiskOp::kMakeFolder;
    testing_support::FaultDisk disk(install.systemDisk());
    install.UseDisk(disk);
    disk.FailWhen(c.op, [&](const std::string& path) {
      // Folder faults hit the folder itself, not the ones above it.
      return folder ? testing_support::PathEndsWith(path, part)
                    : path.find(part) != std::string::npos;
    });
    // The whole backup runs through the faulting disk.
    EXPECT_EQ(install.Backup(1), 1);
    std::string expected = c.message;
    expected = install.WithShownPath(expected);
    // The disk's reason follows on the last line of the messages that are
    // not the program's own fixed texts.
    if (auto at = expected.find("{E}"); at != std::string::npos)
      expected.replace(at, 3, testing_support::kInjectedFault);
    EXPECT_EQ(install.recorder.Lines(),
              std::vector<std::string>{std::string(kBackupCaption) + ": " +
                                       expected});
    // Exactly one call failed: the one the case names.
    std::size_t failed = 0;
    // A predicate matching more than the intended call would show here as a count above 1.
    for (const auto& call : disk.calls()) failed += call.failed;
    EXPECT_EQ(failed, 1u);
    // No state file after any of these failures, so the backup is never marked complete.
    EXPECT_FALSE(install.Exists("tolvex/tolvex.ini"));
  }
}

// The link check lists the game's folders, and the twin check and the
// copies take its listings: no live folder is listed twice in a backup.
TEST(BackupTest, EachGameFolderIsListedOnce) {
  // A FaultDisk with no fault set records every call while the backup runs normally.
  InstallFixture install;
  WriteCfs2Install(install);
  testing_support::FaultDisk disk(install.systemDisk());
  install.UseDisk(disk);
  EXPECT_EQ(install.Backup(1), 0);
  std::vector<std::string> folders;
  for (const std::string& pattern :
       testing_support::PathsOf(disk, testing_support::DiskOp::kList)) {
    // The backup's own folders are skipped, leaving the game's. Each kept listing pattern is cut
    // at its last backslash to give the folder.
    if (pattern.find("tolvex\\backups") != std::string::npos) continue;
    folders.push_back(pattern.substr(0, pattern.rfind('\\')));
  }
  std::sort(folders.begin(), folders.end());
  // After sorting, any folder listed twice sits next to its twin, and adjacent_find finds it.
  EXPECT_EQ(std::adjacent_find(folders.begin(), folders.end()), folders.end())
      << testing::PrintToString(folders);
  // The game's folders of profiles are among them.
  EXPECT_EQ(std::count_if(folders.begin(), folders.end(),
                          [](const std::string& folder) {
                            return folder.ends_with("objects_dp") ||
                                   folder.ends_with("yamato");
                          }),
            2);
  // The same six entries as the first test: recording the calls changes nothing that gets copied.
  EXPECT_EQ(Tree(install.work() / "backups").size(), 6u);
}

// A 240-character name plus its folders and ".dp" is more than the backup's paths allow.
TEST(BackupTest, APathThatWouldNotFitFailsNamingIt) {
  InstallFixture install;
  std::string longName(240, 'x');
  install.Write("objects_dp/" + longName + ".dp",
                InstallFixture::Profile(true, 1));
  EXPECT_EQ(install.Backup(0), 1);
  const auto& recorder = install.recorder;
  ASSERT_EQ(recorder.messages.size(), 1u);
  EXPECT_EQ(recorder.messages[0].caption, kBackupCaption);
  // The text is checked piece by piece, since the full path depends on where the fixture's install
  // lies.
  EXPECT_NE(recorder.messages[0].text.find("Path too long"), std::string::npos);
  EXPECT_NE(recorder.messages[0].text.find(longName), std::string::npos);
  // The path failure also leaves no state file.
  EXPECT_FALSE(install.Exists("tolvex/tolvex.ini"));
}

}  // namespace
