// Putting the backed-up profiles back into the game, stripping the guns of
// one side's mission units on the way (or restoring them untouched).
#pragma once

#include "install/install.h"
#include "install/profile_mode.h"
#include "platform/status.h"

#include <string>
#include <vector>

// What a run did beyond its result, for the front ends to tell the user.
struct SwapReport {
  // The swap modes: the mission listed no unit, so nothing was stripped.
  bool missionListsNoUnits = false;
  // Live profiles changed since the backup that the run replaced, their
  // bytes kept in the work folder's "changed" folder first (or found kept
  // there already). Counted on failure too: the copies stay.
  int keptChanged = 0;
  // ChangedProfiles::kLeaveForBackup: backup copies that the backup after
  // the run will replace with the changed profiles it leaves, their bytes
  // kept in the "changed" folder first (or found kept there already), as
  // the changed profiles are.
  int keptBackupCopies = 0;
  // The backed-up ship folders whose game folder is gone (a ship removed
  // from the game), in the backup's order: their profiles were left out,
  // nothing was made in their place. A re-backup forgets them.
  std::vector<std::string> leftOutShips;
};

// What a run does with a live profile changed since the backup.
enum class ChangedProfiles {
  // Keeps its bytes in the "changed" folder, then puts the backup back over
  // it: Swap and Restore.
  kKeepAndReplace,
  // Leaves it as it is, for the backup that follows to take in as the new
  // original: the restore of a re-backup. The backup copy it will replace
  // is kept instead, so no original is lost. A profile tolvex stripped is
  // still kept and replaced: taken in, it would lose its guns for good.
  kLeaveForBackup,
};

// `report`, when given, says what the run did. Every live profile changed
// since the backup is handled as `changed` says. A value that is no mode
// fails, naming it, before anything is written.
platform::Status SwapProfiles(
    Install& install, ProfileMode mode, SwapReport* report = nullptr,
    ChangedProfiles changed = ChangedProfiles::kKeepAndReplace);
