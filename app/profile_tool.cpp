// The commands of the main dialog and of the command line, and the messages
// that report them, in the order the user reads them: the operation's own
// failure first, then the command's.
#include "app/profile_tool.h"

#include <string>

#include "app/hints.h"
#include "app/texts.h"
#include "app/work_folder.h"
#include "install/bounded_format.h"
#include "install/layout.h"
#include "platform/display_path.h"
#include "profiles/backup.h"
#include "profiles/leftover_cleanup.h"
#include "profiles/rebackup.h"
#include "profiles/recorded_mode.h"
#include "profiles/run_lock.h"
#include "profiles/swap.h"

namespace {

struct SwapTexts {
  ProfileMode mode;
  const char* success;
  const char* failure;
};

constexpr SwapTexts kSwapTexts[] = {
    {AlliedFriendly, app_text::kAlliedSwapped, app_text::kAlliedSwapFailed},
    {AxisFriendly, app_text::kAxisSwapped, app_text::kAxisSwapFailed},
    {Restore, app_text::kRestored, app_text::kRestoreFailed},
};

}  // namespace

void ProfileTool::ShowFailure(const platform::Status& failure) {
  messages_.Failure(failure);
  if (!install_) return;
  const Message shown{MessageKind::kError, failure.caption(), failure.text(),
                      false, failure};
  for (const Message& hint : ExplainError(*install_, shown))
    messages_.Show(hint);
}

bool ProfileTool::LockForWriting(std::unique_ptr<platform::HeldLock>& held) {
  platform::Status s =
      LockInstall(*install_, platform::LockMode::kExclusive, lockWait_, held);
  if (!s.ok()) ShowFailure(s);
  return s.ok();
}

void ProfileTool::TellKeptChanged() {
  if (lastSwap_.keptChanged > 0)
    messages_.Notice(
        FormatText(app_text::kKeptChangedFormat, lastSwap_.keptChanged));
}

void ProfileTool::TellLeftOutShips(const char* format) {
  const std::vector<std::string>& ships = lastSwap_.leftOutShips;
  if (ships.empty()) return;
  // As many names as leave the notice a few lines long.
  constexpr std::size_t kNamesShown = 120;
  std::string names;
  std::size_t shown = 0;
  for (; shown < ships.size(); ++shown) {
    if (shown > 0 && names.size() + ships[shown].size() > kNamesShown) break;
    if (shown > 0) names += ", ";
    names += ships[shown];
  }
  if (shown < ships.size())
    names += FormatText(app_text::kMoreShipsFormat,
                        static_cast<int>(ships.size() - shown));
  messages_.Notice(FormatText(format, names.c_str()));
}

void ProfileTool::TellKeptBackupCopies() {
  if (lastSwap_.keptBackupCopies > 0)
    messages_.Notice(FormatText(app_text::kKeptBackupCopiesFormat,
                                lastSwap_.keptBackupCopies));
}

void ProfileTool::TellAlreadyStripped(bool ownerless) {
  if (lastBackup_.alreadyStripped > 0)
    messages_.Notice(FormatText(app_text::kAlreadyStrippedFormat,
                                lastBackup_.alreadyStripped),
                     ownerless);
}

ProfileTool::StartResult ProfileTool::Start(
    const std::optional<std::string>& workFolder, StartCheck check) {
  if (!workFolder || workFolder->empty() || workFolder->size() >= kMaxPath) {
    messages_.Error(app_text::kNoCurrentDirectory, app_text::kErrorCaption);
    return StartResult::kNoWorkFolder;
  }
  // Before anything is written: a backup in the game's own data would be
  // taken for the game's.
  if (std::optional<std::string> game = GameOfDataFolder(disk_, *workFolder)) {
    messages_.Error(DataFolderRefusal(*workFolder, *game),
                    app_text::kErrorCaption);
    return StartResult::kNoWorkFolder;
  }
  install_ = std::make_unique<Install>(*workFolder, disk_, messages_);
  std::unique_ptr<platform::HeldLock> held;
  if (!LockForWriting(held)) return StartResult::kNotLocked;

  // A run killed mid-write left its temporary files; none runs now.
  const bool runStoppedPartWay = RemoveLeftoverTemporaries(*install_);
  lastBackup_ = {};
  if (platform::Status s = BackupGameProfiles(*install_, 1, &lastBackup_);
      !s.ok()) {
    ShowFailure(s);
    messages_.Error(app_text::kInitialBackupFailed, app_text::kErrorCaption);
    return StartResult::kBackupFailed;
  }
  // Like the backup's own notice, before the window.
  TellAlreadyStripped(true);
  // A swap, restore or re-backup killed part way may have left some
  // profiles stripped and others not; a backup killed so was just made
  // again, whole, and a backup made now agrees with the files. A run that
  // stopped between its last rename and its state file leaves no temporary
  // file: that shows only in the files, which disagree with the mode
  // recorded as status reports. Said once, naming the disagreement when
  // the files were compared and show one.
  if (lastBackup_.backedUpNow) return StartResult::kStarted;
  const std::string difference = check == StartCheck::kCompareFiles
                                     ? FindRecordedModeDifference(*install_)
                                     : std::string();
  if (!difference.empty())
    messages_.Show(
        {MessageKind::kWarning, "Warning",
         FormatText(app_text::kProfilesDisagreeFormat, difference.c_str()),
         true});
  else if (runStoppedPartWay)
    messages_.Show(
        {MessageKind::kWarning, "Warning", app_text::kRunStoppedPartWay, true});
  return StartResult::kStarted;
}

std::optional<ProfileMode> ProfileTool::LastMode() {
  if (!install_) return std::nullopt;
  // A state-file path that does not fit reads like a missing state file.
  std::string statePath;
  if (!install_->Path(statePath, app_text::kErrorCaption, kStateFile).ok())
    return std::nullopt;
  return ModeFromValue(install_->profiles.GetPrivateProfileIntA(
      kMainSection, kLastSaveKey, 0, statePath.c_str()));
}

bool ProfileTool::Swap(ProfileMode mode) {
  for (const SwapTexts& texts : kSwapTexts) {
    if (texts.mode != mode) continue;
    lastSwap_ = {};
    std::unique_ptr<platform::HeldLock> held;
    if (!LockForWriting(held)) return false;
    if (platform::Status s = SwapProfiles(*install_, mode, &lastSwap_);
        !s.ok()) {
      ShowFailure(s);
      messages_.Error(texts.failure, app_text::kErrorCaption);
      TellKeptChanged();
      TellLeftOutShips(app_text::kLeftOutShipsFormat);
      return false;
    }
    messages_.Notice(texts.success);
    TellKeptChanged();
    TellLeftOutShips(app_text::kLeftOutShipsFormat);
    // The notice says the side is friendly; the player should also learn
    // that the mission gave nothing to strip.
    if (lastSwap_.missionListsNoUnits)
      messages_.Warning(platform::DisplayPath(install_->Place(kMissionFile)) +
                        app_text::kMissionListsNoUnits);
    return true;
  }
  messages_.Error(
      FormatText(app_text::kUnknownModeFormat, static_cast<int>(mode)),
      app_text::kErrorCaption);
  return false;
}

bool ProfileTool::ReBackup() {
  lastSwap_ = {};
  std::unique_ptr<platform::HeldLock> held;
  if (!LockForWriting(held)) return false;
  ReBackupReport report;
  const platform::Status s = ReBackupProfiles(*install_, &report);
  lastSwap_ = report.restore;
  if (report.restored) lastBackup_ = report.backup;
  if (!s.ok()) {
    ShowFailure(s);
    messages_.Error(report.restored ? app_text::kReBackupFailed
                                    : app_text::kReBackupRestoreFailed,
                    app_text::kErrorCaption);
    TellKeptChanged();
    TellKeptBackupCopies();
    return false;
  }
  messages_.Notice(app_text::kReBackedUp);
  TellKeptChanged();
  TellKeptBackupCopies();
  TellLeftOutShips(app_text::kForgotShipsFormat);
  TellAlreadyStripped(false);
  return true;
}

bool ProfileTool::TakeIn() {
  lastTakeIn_ = {};
  std::unique_ptr<platform::HeldLock> held;
  if (!LockForWriting(held)) return false;
  const platform::Status s = TakeInKeptProfiles(*install_, &lastTakeIn_);
  const ReBackupReport& reBackup = lastTakeIn_.reBackup;
  lastSwap_ = reBackup.restore;
  if (reBackup.restored) lastBackup_ = reBackup.backup;
  if (!s.ok()) {
    ShowFailure(s);
    messages_.Error(app_text::kTakeInFailed, app_text::kErrorCaption);
    TellKeptChanged();
    TellKeptBackupCopies();
    return false;
  }
  const int takenIn = static_cast<int>(lastTakeIn_.takenIn.size());
  if (takenIn == 0)
    messages_.Notice(app_text::kNothingToTakeIn);
  else
    messages_.Notice(FormatText(app_text::kTakenInFormat, takenIn));
  if (lastTakeIn_.strippedLeft > 0)
    messages_.Notice(
        FormatText(app_text::kStrippedLeftFormat, lastTakeIn_.strippedLeft));
  // The live profiles kept on the way, by the take-in or by the
  // re-backup's restore, in one count.
  lastSwap_.keptChanged += lastTakeIn_.keptChanged;
  TellKeptChanged();
  if (lastTakeIn_.reBackedUp) {
    TellKeptBackupCopies();
    TellLeftOutShips(app_text::kForgotShipsFormat);
    TellAlreadyStripped(false);
  }
  return true;
}

const char* ProfileTool::AboutVersion() { return app_text::kAboutVersion; }
const char* ProfileTool::AboutSecondLine() {
  return app_text::kAboutSecondLine;
}
