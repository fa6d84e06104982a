// Every text the program shows: captions, control labels and the messages of
// the main dialog's commands, kept in one place for the windows and the CLI.
#pragma once

namespace app_text {

// Captions.
inline constexpr const char* kMainCaption = "Tolvex for CFS1/CFS2";
inline constexpr const char* kAboutCaption = "About tolvex";
inline constexpr const char* kErrorCaption = "Error";
inline constexpr const char* kNoticeCaption = "FYI";

// Controls of the main dialog.
inline constexpr const char* kSwapLabel = "Swap";
inline constexpr const char* kQuitLabel = "Quit";
inline constexpr const char* kReBackupLabel = "Re-backup";
inline constexpr const char* kAlliedLabel = "Allied (US/Britain)";
inline constexpr const char* kAxisLabel = "Axis (Japan/Germany)";
inline constexpr const char* kRestoreLabel = "Restore DP's";
inline constexpr const char* kAllegianceLabel = "Select your allegiance";

// The About box and the menu item that opens it ("&" marks the mnemonic).
inline constexpr const char* kAboutMenuItem = "&About tolvex...";
inline constexpr const char* kAboutVersion = "tolvex Version 1.2";
inline constexpr const char* kAboutSecondLine = "Friendly skies for CFS hosts";
inline constexpr const char* kOkLabel = "OK";

// Start.
inline constexpr const char* kNoCurrentDirectory =
    "Could not get current directory";
inline constexpr const char* kInitialBackupFailed =
    "Error doing initial backing up\nof damage profiles.";

// Swap, by choice.
inline constexpr const char* kAlliedSwapped =
    "Allied mission objects and\nships are now friendly.";
inline constexpr const char* kAlliedSwapFailed =
    "Error swapping to friendly Allies DP's.";
inline constexpr const char* kAxisSwapped =
    "Axis mission objects and\nships are now friendly.";
inline constexpr const char* kAxisSwapFailed =
    "Error swapping to friendly Axis DP's.";
inline constexpr const char* kRestored = "Original damage profiles restored";
inline constexpr const char* kRestoreFailed = "Error restoring original DP's.";
// A mode none of the choices gives; %d is its value.
inline constexpr const char* kUnknownModeFormat =
    "Unknown mode %d: no profile was changed.";

// Re-backup.
inline constexpr const char* kReBackupRestoreFailed =
    "Error restoring original DP's before re-backing up";
inline constexpr const char* kReBackupFailed = "Error backing up DP's";
inline constexpr const char* kReBackedUp = "DP's successfuly re-backed up";

// At start, caption "Warning", when the last run was killed before it
// finished (it left its temporary files).
inline constexpr const char* kRunStoppedPartWay =
    "The last run of tolvex stopped before it finished, so some profiles "
    "may be stripped and others not.\nChoose Restore DP's and press Swap "
    "(tolvex-cli restore) to put every profile back, or swap again.";
// At start, caption "Warning", when the live profiles are not what the
// state file records (status's "Mismatch"); %s says how they differ.
inline constexpr const char* kProfilesDisagreeFormat =
    "The last run of tolvex did not finish: %s.\nChoose Restore DP's and "
    "press Swap (tolvex-cli restore) to put every profile back, or swap "
    "again.";

// A work folder in the game's own data, refused before anything is written;
// the folder, then the game's tolvex folder and the game folder.
inline constexpr const char* kDataFolderRefusalFormat =
    "Cannot work in %s: it is one of the game's data folders, and tolvex "
    "writes nothing there.\nWork in the game's tolvex folder, %s, or name "
    "the game folder, %s.";

// A look at a game folder whose tolvex folder is not made yet: the game
// folder, then the tolvex folder.
inline constexpr const char* kNoWorkFolderYetFormat =
    "%s has no tolvex folder yet (%s), so nothing is backed up: make the "
    "backup with tolvex-cli backup, or start tolvex.";

// After a swap's notice, caption "Warning", behind the mission's path.
inline constexpr const char* kMissionListsNoUnits =
    " lists no units, so nothing was stripped";

// After an operation's own messages, caption "FYI"; %d is this run's count.
inline constexpr const char* kKeptChangedFormat =
    "%d changed profile(s) saved in the changed folder before being "
    "replaced.";
inline constexpr const char* kKeptBackupCopiesFormat =
    "%d backed-up profile(s) saved in the changed folder before being "
    "replaced.";
// Taking in the kept profiles: the windows' menu item, then the notices.
inline constexpr const char* kTakeInMenuItem = "&Take in kept profiles...";
inline constexpr const char* kTakenInFormat =
    "%d kept profile(s) taken in: they are the originals now.";
inline constexpr const char* kNothingToTakeIn =
    "No kept profile to take in: the changed folder holds none that the "
    "game or the backup lacks.";
inline constexpr const char* kStrippedLeftFormat =
    "%d kept profile(s) whose gun stations tolvex stripped were left in the "
    "changed folder.";
inline constexpr const char* kTakeInFailed = "Error taking in kept profiles.";
// %s names the ship folders, "fletcher, kagero".
inline constexpr const char* kLeftOutShipsFormat =
    "Ship folder(s) gone from the game were left out: %s. Re-backup "
    "forgets them.";
inline constexpr const char* kForgotShipsFormat =
    "Ship folder(s) gone from the game were forgotten: %s.";
// After the names that fit; %d is the count of those that did not.
inline constexpr const char* kMoreShipsFormat = ", and %d more";
inline constexpr const char* kAlreadyStrippedFormat =
    "%d profile(s) were already stripped by tolvex when backed up; reinstall "
    "them to restore their guns.";

}  // namespace app_text
