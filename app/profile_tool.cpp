// The commands of the main dialog and of the command line, and the messages
// that report them, in the order the user reads them: the operation's own
// failure first, then the command's.
#include "app/profile_tool.h"

#include <string>

#include "app/texts.h"
#include "install/bounded_format.h"
#include "install/layout.h"
#include "profiles/backup.h"
#include "profiles/leftover_cleanup.h"
#include "profiles/run_lock.h"
#include "profiles/swap.h"

namespace {

struct SwapTexts {
  int mode;
  const char* success;
  const char* failure;
};

constexpr SwapTexts kSwapTexts[] = {
    {AlliedFriendly, app_text::kAlliedSwapped, app_text::kAlliedSwapFailed},
    {AxisFriendly, app_text::kAxisSwapped, app_text::kAxisSwapFailed},
    {Restore, app_text::kRestored, app_text::kRestoreFailed},
};

}  // namespace

bool ProfileTool::LockForWriting(std::unique_ptr<platform::HeldLock>& held) {
  platform::Status s =
      LockInstall(*install_, platform::LockMode::kExclusive, lockWait_, held);
  if (!s.ok()) messages_.Failure(s);
  return s.ok();
}

void ProfileTool::TellKeptChanged() {
  if (lastSwap_.keptChanged > 0)
    messages_.Notice(
        FormatText(app_text::kKeptChangedFormat, lastSwap_.keptChanged));
}

void ProfileTool::TellAlreadyStripped(bool ownerless) {
  if (lastBackup_.alreadyStripped > 0)
    messages_.Notice(FormatText(app_text::kAlreadyStrippedFormat,
                                lastBackup_.alreadyStripped),
                     ownerless);
}

ProfileTool::StartResult ProfileTool::Start(
    const std::optional<std::string>& workFolder) {
  if (!workFolder || workFolder->empty() || workFolder->size() >= kMaxPath) {
    messages_.Error(app_text::kNoCurrentDirectory, app_text::kErrorCaption);
    return StartResult::kNoWorkFolder;
  }
  install_ = std::make_unique<Install>(*workFolder, disk_, messages_);
  std::unique_ptr<platform::HeldLock> held;
  if (!LockForWriting(held)) return StartResult::kNotLocked;

  // A run killed mid-write left its temporary files; none runs now.
  RemoveLeftoverTemporaries(*install_);
  lastBackup_ = {};
  if (platform::Status s = BackupGameProfiles(*install_, 1, &lastBackup_);
      !s.ok()) {
    messages_.Failure(s);
    messages_.Error(app_text::kInitialBackupFailed, app_text::kErrorCaption);
    return StartResult::kBackupFailed;
  }
  // Like the backup's own notice, before the window.
  TellAlreadyStripped(true);
  return StartResult::kStarted;
}

int ProfileTool::LastMode() {
  if (!install_) return 0;
  // A state-file path that does not fit reads like a missing state file.
  std::string statePath;
  if (!FormatBounded(statePath, kMaxPath, "%s\\%s", install_->workDir.c_str(),
                     kStateFile))
    return 0;
  return install_->profiles.GetPrivateProfileIntA(kMainSection, kLastSaveKey, 0,
                                                  statePath.c_str());
}

bool ProfileTool::Swap(int mode) {
  for (const SwapTexts& texts : kSwapTexts) {
    if (texts.mode != mode) continue;
    lastSwap_ = {};
    std::unique_ptr<platform::HeldLock> held;
    if (!LockForWriting(held)) return false;
    if (platform::Status s = SwapProfiles(*install_, mode, &lastSwap_);
        !s.ok()) {
      messages_.Failure(s);
      messages_.Error(texts.failure, app_text::kErrorCaption);
      TellKeptChanged();
      return false;
    }
    messages_.Notice(texts.success);
    TellKeptChanged();
    return true;
  }
  return false;
}

bool ProfileTool::ReBackup() {
  lastSwap_ = {};
  std::unique_ptr<platform::HeldLock> held;
  if (!LockForWriting(held)) return false;
  // Profiles changed since the backup stay in the game for the backup below
  // to take in.
  if (platform::Status s = SwapProfiles(*install_, Restore, &lastSwap_,
                                        ChangedProfiles::kLeaveForBackup);
      !s.ok()) {
    messages_.Failure(s);
    messages_.Error(app_text::kReBackupRestoreFailed, app_text::kErrorCaption);
    TellKeptChanged();
    return false;
  }
  // A state file that stayed would make the backup below copy nothing and
  // succeed; the old backup stays in use instead, and the user is told.
  if (platform::Status s = ForgetBackup(*install_); !s.ok()) {
    messages_.Failure(s);
    messages_.Error(app_text::kReBackupFailed, app_text::kErrorCaption);
    TellKeptChanged();
    return false;
  }
  lastBackup_ = {};
  if (platform::Status s = BackupGameProfiles(*install_, 0, &lastBackup_);
      !s.ok()) {
    messages_.Failure(s);
    messages_.Error(app_text::kReBackupFailed, app_text::kErrorCaption);
    TellKeptChanged();
    return false;
  }
  messages_.Notice(app_text::kReBackedUp);
  TellKeptChanged();
  TellAlreadyStripped(false);
  return true;
}

const char* ProfileTool::AboutVersion() { return app_text::kAboutVersion; }
const char* ProfileTool::AboutSecondLine() {
  return app_text::kAboutSecondLine;
}
