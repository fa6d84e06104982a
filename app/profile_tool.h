// The application's logic, without any toolkit: start-up (work folder,
// edition, backup, the last mode), Swap with a mode, Re-backup and the About
// texts. The Linux window, the Win32 dialog and the command line all run it.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "install/install.h"
#include "install/messages.h"
#include "install/profile_mode.h"
#include "platform/disk.h"
#include "profiles/backup.h"
#include "profiles/swap.h"
#include "profiles/take_in.h"

class ProfileTool {
 public:
  ProfileTool(platform::Disk& disk, Messages& messages)
      : disk_(disk), messages_(messages) {}
  ProfileTool(const ProfileTool&) = delete;
  ProfileTool& operator=(const ProfileTool&) = delete;

  enum class StartResult {
    kStarted,
    kNoWorkFolder,  // "Could not get current directory", or the refusal of
                    // a folder in the game's data, has been shown
    kBackupFailed,  // the backup's failure and the start's have been shown
    kNotLocked,     // another run holds the install (or its lock could not
                    // be taken), which has been shown; nothing was written
  };
  // Works in `workFolder` (none: the current directory could not be read):
  // sweeps what a killed run left, then makes sure a backup exists, and says
  // how many profiles it backed up already stripped. A work folder that
  // does not fit the program's paths is refused like an unreadable one:
  // every path is built from it and none may be used cut short.
  //
  // Start, Swap and ReBackup each hold the work folder's lock while they
  // run and let it go when they return, so that another run (a host's
  // script) can work on the install while a window stands open. One that
  // finds the install taken shows that and writes nothing.
  //
  // The windows also compare the live profiles with the mode the state file
  // records, as status does, and warn when they disagree (kCompareFiles):
  // a run that stopped between its renames and its state file leaves no
  // temporary file to sweep. The command line has status for that, and
  // each of its commands reads no more than the command needs.
  enum class StartCheck { kLeftovers, kCompareFiles };
  StartResult Start(const std::optional<std::string>& workFolder,
                    StartCheck check = StartCheck::kLeftovers);

  // Whether Start, Swap, ReBackup and TakeIn wait for another run that
  // holds the install to end (the command line's --wait) rather than fail at
  // once.
  void WaitForOtherRuns(bool wait) {
    lockWait_ = wait ? platform::LockWait::kUntilFree : platform::LockWait::kNo;
  }

  // The mode the state file records last (none when it records none, or a
  // value that is no mode): the choice the window shows at start. Only
  // after Start found a work folder. Read when asked: the window asks once,
  // so its choice stays the player's after another run records another
  // mode; Swap applies the choice to the install as that run left it.
  std::optional<ProfileMode> LastMode();

  // Applies `mode` and reports the outcome; true on success. After it, a
  // notice counts the changed profiles the run kept in the work folder's
  // "changed" folder before replacing them. A value that is no mode is
  // refused with a message saying so.
  bool Swap(ProfileMode mode);
  // Restores the profiles, forgets the backup and backs up afresh; true on
  // success. Profiles changed since the backup become the new originals,
  // but for those tolvex stripped, which are kept and restored as Swap
  // does. A backup that cannot be forgotten (its state file stays) is kept,
  // and the re-backup fails. After it, notices count the changed profiles
  // and the replaced backup copies kept in the "changed" folder.
  bool ReBackup();
  // Puts the newest kept copy of each profile in the "changed" folder back
  // into the game and re-backs up, so that they are the originals; true on
  // success. Says how many it took in, or that there were none, and how
  // many kept copies tolvex had stripped it left; the re-backup's notices
  // follow.
  bool TakeIn();

  // What the last TakeIn did.
  const TakeInReport& lastTakeIn() const { return lastTakeIn_; }
  // What the last Start's backup and the last Swap or ReBackup's swap did.
  const BackupReport& lastBackup() const { return lastBackup_; }
  const SwapReport& lastSwap() const { return lastSwap_; }

  // The About box's two lines.
  static const char* AboutVersion();
  static const char* AboutSecondLine();

  // The install the tool works on, once Start found a work folder.
  Install* install() { return install_.get(); }

 private:
  // Shows an operation's failure, then the lines that say what to do about
  // it where its words alone do not (see ExplainError).
  void ShowFailure(const platform::Status& failure);
  // Takes the install for one command into `held`; false after showing
  // why it cannot.
  bool LockForWriting(std::unique_ptr<platform::HeldLock>& held);
  // The notice after a Swap or Re-backup that kept changed profiles.
  void TellKeptChanged();
  // The notice after a Re-backup that kept the backup copies it replaced.
  void TellKeptBackupCopies();
  // The ship folders the last swap or restore left out, their game folder
  // gone, in `format` (app_text::kLeftOutShipsFormat or kForgotShipsFormat).
  void TellLeftOutShips(const char* format);
  // The notice after a backup that found profiles stripped already.
  void TellAlreadyStripped(bool ownerless);

  platform::Disk& disk_;
  Messages& messages_;
  std::unique_ptr<Install> install_;
  BackupReport lastBackup_;
  SwapReport lastSwap_;
  TakeInReport lastTakeIn_;
  platform::LockWait lockWait_ = platform::LockWait::kNo;
};
