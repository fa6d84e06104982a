// The main dialog end to end on small installs, through a recording view:
// what the player sees at start, after Swap, Re-backup and About, in order,
// with each message's caption, icon and owner.
#include "ui/profile_tool_dlg.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "app/profile_tool.h"
#include "fake_dialog_view.h"
#include "install/layout.h"
#include "platform/display_path.h"
#include "platform/system_disk.h"
#include "support/fault_disk.h"
#include "support/install_fixture.h"
#include "ui/dialog_template.h"
#include "ui/profile_tool_app.h"

namespace {
namespace fs = std::filesystem;
using testing_support::InstallFixture;
using Log = std::vector<std::string>;

const std::string kBackupNotice =
    "FYI: DP's successfully backed up. [none, information]";
const std::string kNoStateFile =
    "Error: Invalid backup of DP's, INI file not found [dialog, error]";
const std::string kShow = "show";
const std::string kQuit = "end 2";

std::string Error(const std::string& text) {
  return "Error: " + text + " [dialog, error]";
}
std::string Notice(const std::string& text) {
  return "FYI: " + text + " [dialog, information]";
}
std::string Check(int button) { return "check " + std::to_string(button); }
// The line after "Invalid installation!!!": where the game was looked for.
std::string NoGameHint(InstallFixture& install) {
  const std::string& work = install.install().workDir;
  return "Hint: tolvex looked for cfs2.exe or combatfs.exe (in any letter "
         "case) in " +
         platform::DisplayPath(work + "\\..") +
         ", the folder above its work folder " + platform::DisplayPath(work) +
         ". Put tolvex in the game's tolvex folder, or name the game folder: "
         "tolvex-cli -C <game folder>. [dialog, error]";
}

// A CFS install: the mission puts the bunker on the Allied side (1) and the
// flak on the Axis side (2); the tree carries no guns.
void WriteInstall(const InstallFixture& install) {
  install.Write("objects_dp/bunker.dp", InstallFixture::Profile(true));
  install.Write("objects_dp/flak.dp", InstallFixture::Profile(true));
  install.Write("objects_dp/tree.dp", InstallFixture::Profile(false));
  install.Write("multiplayer.mis",
                "[unit_type.0]\ntype_id=10\nallegiance=1\nname=bunker\n"
                "[unit_type.1]\ntype_id=11\nallegiance=2\nname=flak\n");
}

bool Stripped(const InstallFixture& install, const std::string& profile) {
  return install.Read("objects_dp/" + profile).find(";deleted by TOLVEX") !=
         std::string::npos;
}

int LastSave(InstallFixture& install) {
  install.install().profiles.Forget();
  return install.install().profiles.GetPrivateProfileIntA(
      "MAIN", "LAST_SAVE", -1,
      (install.work() / "tolvex.ini").string().c_str());
}

// One run of the program in `workFolder` (none: it could not be found) over
// `disk`, with `view` as its window and message sink; the dialog's result.
int RunDialog(FakeDialogView& view, platform::Disk& disk,
              std::optional<std::string> workFolder) {
  ProfileTool tool(disk, view);
  CProfileToolDlg dialog(view, tool, std::move(workFolder));
  return dialog.DoModal();
}

// One run of the program in the install's work folder.
int RunDialog(FakeDialogView& view, InstallFixture& install) {
  return RunDialog(view, install.systemDisk(), install.work().string());
}

// Starts the program once on the install so that its backup exists.
void StartOnce(InstallFixture& install) {
  FakeDialogView view;
  RunDialog(view, install);
}

// ---- Start -----------------------------------------------------------------

TEST(DialogStartTest, FirstStartBacksUpAndShowsTheNoticeBeforeTheWindow) {
  InstallFixture install(1);
  WriteInstall(install);
  FakeDialogView view;
  RunDialog(view, install);
  EXPECT_EQ(view.log, (Log{kBackupNotice, Check(IDC_RESTORE), kShow}));
  EXPECT_EQ(LastSave(install), Restore);
  EXPECT_TRUE(install.Exists("tolvex/backups/objects_dp/bunker.dp"));
  EXPECT_EQ(view.systemMenu,
            (Log{"-", "48 &Take in kept profiles...", "16 &About tolvex..."}));
  EXPECT_EQ(view.icons, (Log{"big", "small"}));
}

TEST(DialogStartTest, WindowWithoutSystemMenuGetsNoAboutItem) {
  InstallFixture install(1);
  WriteInstall(install);
  FakeDialogView view;
  view.hasSystemMenu = false;
  RunDialog(view, install);
  EXPECT_TRUE(view.systemMenu.empty());
  EXPECT_EQ(view.log, (Log{kBackupNotice, Check(IDC_RESTORE), kShow}));
}

struct LastModeCase {
  const char* name;
  const char* stateFile;
  int button;
};

class DialogSecondStartTest : public testing::TestWithParam<LastModeCase> {};

TEST_P(DialogSecondStartTest, ShowsNothingAndChecksTheLastMode) {
  InstallFixture install(1);
  WriteInstall(install);
  install.Write("tolvex/tolvex.ini", GetParam().stateFile);
  FakeDialogView view;
  RunDialog(view, install);
  EXPECT_EQ(view.log, (Log{Check(GetParam().button), kShow}));
  EXPECT_FALSE(install.Exists("tolvex/backups"));
}

INSTANTIATE_TEST_SUITE_P(
    LastSave, DialogSecondStartTest,
    testing::Values(
        LastModeCase{"Allied", "[MAIN]\nLAST_SAVE=1\n", IDC_ALLIED},
        LastModeCase{"Axis", "[MAIN]\nLAST_SAVE=2\n", IDC_AXIS},
        LastModeCase{"Restore", "[MAIN]\nLAST_SAVE=4\n", IDC_RESTORE},
        LastModeCase{"UnknownMode", "[MAIN]\nLAST_SAVE=3\n", IDC_RESTORE},
        LastModeCase{"Zero", "[MAIN]\nLAST_SAVE=0\n", IDC_RESTORE},
        LastModeCase{"SpelledOtherwise", "[main]\nlast_save= 2 \n", IDC_AXIS},
        LastModeCase{"NoKey", "[MAIN]\n", IDC_RESTORE},
        LastModeCase{"EmptyFile", "", IDC_RESTORE}),
    [](const auto& info) { return std::string(info.param.name); });

struct FailedStartCase {
  const char* name;
  int edition;
  bool objects;
  const char* stateFile;  // null: none
  std::string backupMessage;
  int button;
};

class DialogFailedStartTest : public testing::TestWithParam<FailedStartCase> {};

// The backup's own message, then the dialog's, all before any window; the
// radio button is still checked before the dialog closes, a scripted Swap
// never runs, and the state file is neither written nor removed.
TEST_P(DialogFailedStartTest, EndsBeforeTheWindowAppears) {
  const FailedStartCase& c = GetParam();
  InstallFixture install(c.edition);
  if (c.objects) WriteInstall(install);
  if (c.stateFile) install.Write("tolvex/tolvex.ini", c.stateFile);
  FakeDialogView view;
  view.script = {FakeDialogView::Press(ui::kIdOk)};
  EXPECT_EQ(RunDialog(view, install), 0);
  Log expected{c.backupMessage,
               Error("Error doing initial backing up\nof damage profiles."),
               "end 0", Check(c.button)};
  if (c.edition == 0)
    expected.insert(expected.begin() + 1, NoGameHint(install));
  EXPECT_EQ(view.log, expected);
  if (c.stateFile) {
    EXPECT_EQ(install.Read("tolvex/tolvex.ini"), "[MAIN]\r\nLAST_SAVE=2\r\n");
  } else {
    EXPECT_FALSE(install.Exists("tolvex/tolvex.ini"));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Backup, DialogFailedStartTest,
    testing::Values(
        FailedStartCase{"NoGameExecutable", 0, true, "[MAIN]\nLAST_SAVE=2\n",
                        Error("Invalid installation!!!\nCould not locate CFS "
                              "or CFS2 executable.\n\nTOLVEX must be in "
                              "tolvex folder in\nyour main CFS or CFS2 "
                              "folder"),
                        IDC_AXIS},
        FailedStartCase{"NoObjectProfiles", 1, false, nullptr,
                        "Unable to complete backup: Could not locate any "
                        "original object DP's [dialog, error]",
                        IDC_RESTORE}),
    [](const auto& info) { return std::string(info.param.name); });

// Makes a folder below the work folder whose path is exactly `length`
// characters long, with a CFS executable beside it; false where the system
// cannot make such a folder.
bool MakeFolderOfLength(const InstallFixture& install, std::size_t length,
                        fs::path& folder) {
  folder = install.work();
  while (folder.string().size() + 1 < length) {
    std::size_t room = length - folder.string().size() - 1;
    // Leave room for one more step if this one cannot end the path.
    std::size_t step = room <= 200 ? room : 100;
    folder /= std::string(step, 'd');
  }
  std::error_code error;
  fs::create_directories(folder, error);
  if (error) return false;
  std::ofstream(folder.parent_path() / "combatfs.exe").close();
  return folder.string().size() == length;
}

TEST(DialogWorkFolderTest, TooLongAPathEndsTheStartBeforeTheBackup) {
  InstallFixture install(1);
  WriteInstall(install);
  fs::path folder;
  if (!MakeFolderOfLength(install, kMaxPath, folder)) {
    GTEST_SKIP() << "no folder of " << kMaxPath << " characters";
  }
  FakeDialogView view;
  view.script = {FakeDialogView::Press(ui::kIdOk)};
  EXPECT_EQ(RunDialog(view, install.systemDisk(), folder.string()), 0);
  EXPECT_EQ(view.log, (Log{Error("Could not get current directory"), "end 0"}));
  EXPECT_FALSE(fs::exists(folder / "tolvex.ini"));
}

// 259 characters fit with the terminator. The backup finds its state file;
// the state file's full path no longer fits the program's paths, so the
// last mode reads as unknown and the restore choice is checked.
TEST(DialogWorkFolderTest, LongestPathThatFitsStarts) {
  InstallFixture install(1);
  fs::path folder;
  if (!MakeFolderOfLength(install, kMaxPath - 1, folder)) {
    GTEST_SKIP() << "no folder of " << kMaxPath - 1 << " characters";
  }
  std::ofstream(folder / "tolvex.ini") << "[MAIN]\r\nLAST_SAVE=1\r\n";
  // Started there, as the dialog is: on Windows the places beside such a
  // work folder are reached through the current folder, beyond MAX_PATH.
  const fs::path previous = fs::current_path();
  fs::current_path(folder);
  FakeDialogView view;
  {
    const auto disk = platform::NewSystemDisk();
    RunDialog(view, *disk, folder.string());
  }
  fs::current_path(previous);
  EXPECT_EQ(view.log, (Log{Check(IDC_RESTORE), kShow}));
}

// A front end that cannot read its current directory (deleted, say) starts
// without a work folder.
TEST(DialogWorkFolderTest, NoWorkFolderEndsTheStart) {
  InstallFixture install(1);
  WriteInstall(install);
  FakeDialogView view;
  EXPECT_EQ(RunDialog(view, install.systemDisk(), std::nullopt), 0);
  EXPECT_EQ(view.log, (Log{Error("Could not get current directory"), "end 0"}));
}

// ---- Swap ------------------------------------------------------------------

struct SwapCase {
  const char* name;
  int button;
  ProfileMode mode;
  std::vector<std::string> stripped;
  std::string success;
  std::string failure;
};

const SwapCase kSwapCases[] = {
    {"Allied",
     IDC_ALLIED,
     AlliedFriendly,
     {"bunker.dp"},
     "Allied mission objects and\nships are now friendly.",
     "Error swapping to friendly Allies DP's."},
    {"Axis",
     IDC_AXIS,
     AxisFriendly,
     {"flak.dp"},
     "Axis mission objects and\nships are now friendly.",
     "Error swapping to friendly Axis DP's."},
    {"Restore",
     IDC_RESTORE,
     Restore,
     {},
     "Original damage profiles restored",
     "Error restoring original DP's."},
};

class DialogSwapTest : public testing::TestWithParam<SwapCase> {};

TEST_P(DialogSwapTest, SuccessIsAnnouncedAndTheNextStartChecksTheSameChoice) {
  const SwapCase& c = GetParam();
  InstallFixture install(1);
  WriteInstall(install);
  StartOnce(install);

  FakeDialogView view;
  view.script = {FakeDialogView::Choose(c.button),
                 FakeDialogView::Press(ui::kIdOk),
                 FakeDialogView::Press(ui::kIdCancel)};
  EXPECT_EQ(RunDialog(view, install), ui::kIdCancel);
  EXPECT_EQ(view.log,
            (Log{Check(IDC_RESTORE), kShow, Notice(c.success), kQuit}));
  for (const char* profile : {"bunker.dp", "flak.dp"}) {
    bool expected = std::find(c.stripped.begin(), c.stripped.end(), profile) !=
                    c.stripped.end();
    EXPECT_EQ(Stripped(install, profile), expected) << profile;
  }
  EXPECT_EQ(LastSave(install), c.mode);

  FakeDialogView next;
  RunDialog(next, install);
  EXPECT_EQ(next.log, (Log{Check(c.button), kShow}));
}

// The operation's message first, then the dialog's; the dialog stays open
// and the last mode is kept.
TEST_P(DialogSwapTest, FailureIsReportedAfterTheOperationsMessage) {
  const SwapCase& c = GetParam();
  InstallFixture install(1);
  WriteInstall(install);
  StartOnce(install);
  install.Write("tolvex/backups/objects_dp/bunker.dp", "");
  install.Remove("tolvex/backups/objects_dp");

  FakeDialogView view;
  view.script = {FakeDialogView::Choose(c.button),
                 FakeDialogView::Press(ui::kIdOk),
                 FakeDialogView::Press(ui::kIdCancel)};
  RunDialog(view, install);
  EXPECT_EQ(view.log, (Log{Check(IDC_RESTORE), kShow,
                           Error("Could not locate backup object DP's"),
                           Error(c.failure), kQuit}));
  EXPECT_EQ(LastSave(install), Restore);
}

INSTANTIATE_TEST_SUITE_P(Choices, DialogSwapTest, testing::ValuesIn(kSwapCases),
                         [](const auto& info) {
                           return std::string(info.param.name);
                         });

TEST(DialogSwapTest, SwapModesNeedTheMissionAndRestoreDoesNot) {
  InstallFixture install(1);
  WriteInstall(install);
  StartOnce(install);
  install.Remove("multiplayer.mis");
  FakeDialogView view;
  view.script = {
      FakeDialogView::Choose(IDC_AXIS), FakeDialogView::Press(ui::kIdOk),
      FakeDialogView::Choose(IDC_RESTORE), FakeDialogView::Press(ui::kIdOk)};
  RunDialog(view, install);
  EXPECT_EQ(view.log, (Log{Check(IDC_RESTORE), kShow,
                           Error("Unable to location multiplayer.mis file"),
                           Error("Error swapping to friendly Axis DP's."),
                           Notice("Original damage profiles restored")}));
}

TEST(DialogSwapTest, NothingHappensWithNoChoiceChecked) {
  InstallFixture install(1);
  WriteInstall(install);
  StartOnce(install);
  install.Remove("tolvex/tolvex.ini");
  FakeDialogView view;
  view.script = {FakeDialogView::Choose(0), FakeDialogView::Press(ui::kIdOk)};
  RunDialog(view, install);
  // The state file went after the start; a Swap would have said so.
  EXPECT_EQ(view.log, (Log{kBackupNotice, Check(IDC_RESTORE), kShow}));
}

TEST(DialogSwapTest, SwappingSidesLeavesOnlyTheSecondSideStripped) {
  InstallFixture install(1);
  WriteInstall(install);
  StartOnce(install);
  FakeDialogView view;
  view.script = {
      FakeDialogView::Choose(IDC_ALLIED), FakeDialogView::Press(ui::kIdOk),
      FakeDialogView::Choose(IDC_AXIS), FakeDialogView::Press(ui::kIdOk)};
  RunDialog(view, install);
  EXPECT_FALSE(Stripped(install, "bunker.dp"));
  EXPECT_TRUE(Stripped(install, "flak.dp"));
  EXPECT_EQ(LastSave(install), AxisFriendly);
}

// The dialog's start compares the files with the recorded mode: an Allied
// swap whose stripped profile was put back by hand is warned of before the
// window, and the last mode is still checked.
TEST(DialogStartTest, FilesThatDisagreeWithTheLastSwapAreWarnedOfAtStart) {
  InstallFixture install(1);
  WriteInstall(install);
  StartOnce(install);
  FakeDialogView swap;
  swap.script = {FakeDialogView::Choose(IDC_ALLIED),
                 FakeDialogView::Press(ui::kIdOk)};
  RunDialog(swap, install);
  ASSERT_TRUE(Stripped(install, "bunker.dp"));
  install.WriteRaw("objects_dp/bunker.dp",
                   install.Read("tolvex/backups/objects_dp/bunker.dp"));

  FakeDialogView view;
  RunDialog(view, install);
  EXPECT_EQ(view.log,
            (Log{"Warning: The last run of tolvex did not finish: No profile "
                 "is stripped, but tolvex.ini records an Allied swap that "
                 "stripped 1.\nChoose Restore DP's and press Swap (tolvex-cli "
                 "restore) to put every profile back, or swap again. [none, "
                 "information]",
                 Check(IDC_ALLIED), kShow}));
}

// ---- Take-in ---------------------------------------------------------------

// The menu's take-in: the mod a swap kept goes back into the game and into
// the backup, with the notices in order; a second take-in exchanges them
// back.
TEST(DialogTakeInTest, TheMenuItemTakesInTheKeptModAndSaysSo) {
  InstallFixture install(1);
  WriteInstall(install);
  StartOnce(install);
  const std::string original = install.Read("objects_dp/bunker.dp");
  const std::string modded = original + "[smoke]\r\ncolour=2\r\n";
  install.WriteRaw("objects_dp/bunker.dp", modded);
  FakeDialogView view;
  view.script = {FakeDialogView::Choose(IDC_AXIS),
                 FakeDialogView::Press(ui::kIdOk),
                 [](FakeDialogView&, CProfileToolDlg& dialog) {
                   dialog.OnSysCommand(IDM_TAKEIN, 0);
                   dialog.OnSysCommand(IDM_TAKEIN, 0);
                 }};
  RunDialog(view, install);
  const std::string takenIn =
      Notice("1 kept profile(s) taken in: they are the originals now.");
  const std::string keptBackupCopy = Notice(
      "1 backed-up profile(s) saved in the changed folder before "
      "being replaced.");
  // The second take-in puts the original back, keeping the mod again.
  EXPECT_EQ(
      view.log,
      (Log{Check(IDC_RESTORE), kShow,
           Notice("Axis mission objects and\nships are now friendly."),
           Notice("1 changed profile(s) saved in the changed folder before "
                  "being replaced."),
           takenIn, keptBackupCopy, takenIn, keptBackupCopy}));
  EXPECT_EQ(install.Read("objects_dp/bunker.dp"), original);
  EXPECT_EQ(install.Read("tolvex/backups/objects_dp/bunker.dp"), original);
  EXPECT_EQ(install.Read("tolvex/changed/objects_dp/bunker.dp"), modded);
  EXPECT_FALSE(install.Exists("tolvex/changed/objects_dp/bunker (2).dp"));
  EXPECT_EQ(LastSave(install), Restore);
}

// ---- Re-backup -------------------------------------------------------------

// After a first start and an Allied swap, the game gains a new gun-carrying
// profile that only a fresh backup would copy.
void PrepareReBackup(InstallFixture& install) {
  WriteInstall(install);
  StartOnce(install);
  FakeDialogView swap;
  swap.script = {FakeDialogView::Choose(IDC_ALLIED),
                 FakeDialogView::Press(ui::kIdOk)};
  RunDialog(swap, install);
  ASSERT_TRUE(Stripped(install, "bunker.dp"));
  install.Write("objects_dp/tank.dp", InstallFixture::Profile(true));
}

std::vector<FakeDialogView::Step> ReBackupScript() {
  return {FakeDialogView::Press(IDC_REBACKUP)};
}

TEST(DialogReBackupTest, RestoresForgetsAndBacksUpAfresh) {
  InstallFixture install(1);
  PrepareReBackup(install);
  FakeDialogView view;
  view.script = ReBackupScript();
  RunDialog(view, install);
  EXPECT_EQ(view.log, (Log{Check(IDC_ALLIED), kShow,
                           Notice("DP's successfuly re-backed up")}));
  EXPECT_FALSE(Stripped(install, "bunker.dp"));
  EXPECT_TRUE(install.Exists("tolvex/backups/objects_dp/tank.dp"));
  EXPECT_EQ(LastSave(install), Restore);
}

TEST(DialogReBackupTest, FailedRestoreKeepsTheStateFileAndDoesNotBackUp) {
  InstallFixture install(1);
  PrepareReBackup(install);
  install.Remove("tolvex/backups/objects_dp");
  FakeDialogView view;
  view.script = ReBackupScript();
  RunDialog(view, install);
  EXPECT_EQ(view.log,
            (Log{Check(IDC_ALLIED), kShow,
                 Error("Could not locate backup object DP's"),
                 Error("Error restoring original DP's before re-backing up")}));
  EXPECT_EQ(LastSave(install), AlliedFriendly);
  EXPECT_FALSE(install.Exists("tolvex/backups/objects_dp"));
}

// Without a state file every Swap fails until the next start backs up.
TEST(DialogReBackupTest, FailedBackupLeavesNoStateFileSoSwapsFail) {
  InstallFixture install(1);
  PrepareReBackup(install);
  FakeDialogView view;
  view.script = {[&install](FakeDialogView&, CProfileToolDlg&) {
                   install.Remove("combatfs.exe");
                 },
                 FakeDialogView::Press(IDC_REBACKUP),
                 FakeDialogView::Press(ui::kIdOk)};
  RunDialog(view, install);
  EXPECT_EQ(
      view.log,
      (Log{Check(IDC_ALLIED), kShow,
           Error("Invalid installation!!!\nCould not locate CFS or CFS2 "
                 "executable.\n\nTOLVEX must be in tolvex folder in\nyour "
                 "main CFS or CFS2 folder"),
           NoGameHint(install), Error("Error backing up DP's"), kNoStateFile,
           Error("Error swapping to friendly Allies DP's.")}));
  EXPECT_FALSE(install.Exists("tolvex/tolvex.ini"));
  EXPECT_FALSE(Stripped(install, "bunker.dp"));
}

// A state file that cannot be deleted would make the backup copy nothing
// and succeed: the re-backup fails instead, after the restore, and keeps
// the old backup, so the next Swap works on it.
TEST(DialogReBackupTest, UndeletableStateFileFailsAndKeepsTheOldBackup) {
  InstallFixture install(1);
  PrepareReBackup(install);
  const std::string backup = install.Read("tolvex/backups/objects_dp/flak.dp");
  testing_support::FaultDisk faults(install.systemDisk());
  faults.FailWhen(
      testing_support::DiskOp::kRemove,
      [](const std::string& path) { return path.ends_with("tolvex.ini"); });
  FakeDialogView view;
  view.script = {FakeDialogView::Press(IDC_REBACKUP),
                 FakeDialogView::Choose(IDC_AXIS),
                 FakeDialogView::Press(ui::kIdOk)};
  RunDialog(view, faults, install.work().string());
  EXPECT_EQ(view.log,
            (Log{Check(IDC_ALLIED), kShow,
                 Error("Could not delete " +
                       platform::DisplayPath(install.work().string() +
                                             "\\tolvex.ini") +
                       "\n" + testing_support::kInjectedFault),
                 Error("Error backing up DP's"),
                 Notice("Axis mission objects and\nships are now friendly.")}));
  EXPECT_FALSE(install.Exists("tolvex/backups/objects_dp/tank.dp"));
  EXPECT_EQ(install.Read("tolvex/backups/objects_dp/flak.dp"), backup);
  EXPECT_TRUE(Stripped(install, "flak.dp"));
  EXPECT_FALSE(Stripped(install, "bunker.dp"));
  EXPECT_EQ(LastSave(install), AxisFriendly);
}

// ---- About, help and Quit -------------------------------------------------

struct SysCommandCase {
  const char* name;
  unsigned id;
  bool about;
};

class DialogSysCommandTest : public testing::TestWithParam<SysCommandCase> {};

TEST_P(DialogSysCommandTest, AboutItemOpensTheAboutBoxOthersGoToTheSystem) {
  FakeDialogView view;
  const auto disk = platform::NewSystemDisk();
  ProfileTool tool(*disk, view);
  CProfileToolDlg dialog(view, tool, std::nullopt);
  EXPECT_EQ(dialog.OnSysCommand(GetParam().id, 0), GetParam().about);
  EXPECT_EQ(view.log, GetParam().about ? Log{"about"} : Log{});
}

INSTANTIATE_TEST_SUITE_P(
    Commands, DialogSysCommandTest,
    testing::Values(SysCommandCase{"About", IDM_ABOUTBOX, true},
                    SysCommandCase{"AboutWithSystemBits", IDM_ABOUTBOX | 0xF,
                                   true},
                    SysCommandCase{"NextCommand", 0x0020, false},
                    SysCommandCase{"Close", 0xF060, false},
                    SysCommandCase{"Zero", 0, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DialogHelpTest, HelpCommandOpensTheAboutBoxThroughTheApplication) {
  InstallFixture install(1);
  WriteInstall(install);
  StartOnce(install);
  FakeDialogView view;
  view.script = {FakeDialogView::Press(ui::kIdHelp),
                 FakeDialogView::Press(ui::kIdCancel)};
  ProfileTool tool(install.systemDisk(), view);
  CProfileToolApp app(view, tool, install.work().string());
  EXPECT_FALSE(app.InitInstance());
  EXPECT_EQ(app.mainWnd(), nullptr);
  EXPECT_EQ(view.log, (Log{Check(IDC_RESTORE), kShow, "about", kQuit}));
}

TEST(DialogHelpTest, DialogAloneLeavesTheHelpCommandUnhandled) {
  FakeDialogView view;
  const auto disk = platform::NewSystemDisk();
  ProfileTool tool(*disk, view);
  CProfileToolDlg dialog(view, tool, std::nullopt);
  EXPECT_FALSE(dialog.OnCommand(ui::kIdHelp));
  EXPECT_TRUE(view.log.empty());
}

TEST(DialogQuitTest, QuitEndsTheDialogAndNothingAfterItRuns) {
  InstallFixture install(1);
  WriteInstall(install);
  StartOnce(install);
  FakeDialogView view;
  view.script = {FakeDialogView::Press(ui::kIdCancel),
                 FakeDialogView::Choose(IDC_ALLIED),
                 FakeDialogView::Press(ui::kIdOk)};
  EXPECT_EQ(RunDialog(view, install), ui::kIdCancel);
  EXPECT_EQ(view.log, (Log{Check(IDC_RESTORE), kShow, kQuit}));
  EXPECT_EQ(LastSave(install), Restore);
}

// ---- Minimised icon --------------------------------------------------------

struct IconCase {
  int width, height;
  CProfileToolDlg::IconOrigin origin;
};

TEST(DialogMinimizedIconTest, CentredRoundingTowardZero) {
  const IconCase cases[] = {
      {100, 50, {34, 9}},  // (100 - 32 + 1) / 2, (50 - 32 + 1) / 2
      {32, 32, {0, 0}},   {33, 34, {1, 1}},
      {0, 0, {-15, -15}},  // -31 / 2 rounds toward zero, not down to -16
      {1, 2, {-15, -14}},
  };
  for (const IconCase& c : cases) {
    EXPECT_EQ(CProfileToolDlg::MinimizedIconOrigin(c.width, c.height, 32, 32),
              c.origin)
        << c.width << " x " << c.height;
  }
}

}  // namespace
