// Taking in kept profiles: the newest kept copy of each profile in the work
// folder's "changed" folder goes back into the game, and a re-backup makes
// them the originals. For a mod that a swap kept aside, and for an original
// that a re-backup done by mistake replaced.
#pragma once

#include <string>
#include <vector>

#include "install/install.h"
#include "platform/status.h"
#include "profiles/rebackup.h"

// What a take-in did beyond its result, for the front ends to tell the user.
struct TakeInReport {
  struct TakenIn {
    // The kept copy, relative to the work folder (changed\objects_dp\bunker
    // (2).dp), and the profile it went back as, relative to the game folder
    // (objects_dp\bunker.dp).
    std::string keptCopy;
    std::string profile;
  };
  // In the order taken in: the object profiles, then each ship folder's.
  std::vector<TakenIn> takenIn;
  // Newest kept copies whose gun stations tolvex stripped: taken in, they
  // would lose their guns for good, so they stay where they are.
  int strippedLeft = 0;
  // Live profiles that had changed themselves, kept in "changed" before
  // the copy taken in replaced them.
  int keptChanged = 0;
  // The re-backup that made the profiles taken in the originals; run only
  // when there was something to take in.
  bool reBackedUp = false;
  ReBackupReport reBackup;
};

// Puts the newest kept copy of each profile of the "changed" folder (the
// highest "(n)", the unnumbered name counting as 1) back into the game,
// where its game folder still exists, then re-backs up, which keeps each
// backup copy it replaces in "changed"; a copy taken in that the backup then
// holds leaves "changed". So a take-in exchanges an original and its kept
// copy, and a second one exchanges them back. A kept copy tolvex stripped
// is left where it is. A live profile that would be replaced and
// that differs from the copy taken in, from its backup copy and from that
// copy stripped is kept in "changed" first. Fails without writing when
// there is no complete backup. Nothing to take in: nothing is written and
// no re-backup runs.
platform::Status TakeInKeptProfiles(Install& install,
                                    TakeInReport* report = nullptr);
