// Whether the live profiles are as the state file records that the last swap
// or restore left them: status says how they differ, the window's start
// warns of it.
#pragma once

#include <set>
#include <string>
#include <vector>

#include "install/install.h"
#include "profiles/backup_tree.h"
#include "profiles/live_state.h"

// Compares the backed-up profiles, one by one as a walk of the backup tree
// delivers them, with the mode the state file records last. The files
// disagree with it when the profiles stripped now are not those it records:
// after a swap, by name, as it keeps them (a profile changed or missing
// since says nothing either way); after a restore, none.
class RecordedModeCheck {
 public:
  // `stateFile` is the install's state file, its path formed.
  RecordedModeCheck(Install& install, const std::string& stateFile);

  // The state file's LAST_SAVE, 0 when it records none.
  int lastSave() const { return lastSave_; }
  // The backed-up ship folders whose game folder is gone: swap and restore
  // leave their profiles out, and so does the comparison.
  const std::vector<std::string>& leftOutShips() const { return leftOut_; }
  bool LeftOut(const BackedUpProfile& profile) const;

  // Reads a profile that is not left out and counts what it is now.
  LiveProfileLook Look(const BackedUpProfile& profile);
  // Counts a profile that is not left out as Look does, reading only what
  // tells: a live profile without the strip's line that the state file does
  // not record is not stripped, and whether it is the backup copy or
  // changed says nothing either way, so its copy is not read.
  void Compare(const BackedUpProfile& profile);

  // The state file's "STRIPPED_DPS" keys that name the profiles looked at,
  // in the order looked at, each name once.
  const std::vector<std::string>& recorded() const { return recorded_; }
  // Empty when the files agree with the state file; otherwise how they
  // differ: "1 profile is stripped, but tolvex.ini records a restore".
  std::string Difference() const;

 private:
  Install& install_;
  const std::string stateFile_;
  int lastSave_ = 0;
  std::vector<std::string> leftOut_;
  std::set<std::string> leftOutSet_;
  // Notes whether the state file records `profile` as stripped.
  bool Recorded(const BackedUpProfile& profile, const std::string& name);
  void Count(const std::string& name, LiveState state);

  std::vector<std::string> recorded_;
  std::size_t strippedCount_ = 0;
  // Folded names, as the state file's keys compare.
  std::set<std::string> strippedNames_, backedUpNames_, recordedNames_;
};

// The comparison over the whole backup, as status makes it: the difference,
// empty when the files agree or there is no complete backup to compare with.
std::string FindRecordedModeDifference(Install& install);
