// The one-time backup of the game's gun-carrying damage profiles into the
// work folder's backup tree, and the edition detection that precedes it.
#pragma once

#include "install/install.h"
#include "platform/status.h"
#include "profiles/backup_tree.h"

#include <string>
#include <string_view>
#include <vector>

// Detects the edition (sets install.edition) and, unless the state file
// already marks a complete backup, copies every gun-carrying object and ship
// profile into "backups" and writes the state file last. A profile tolvex
// stripped is never taken as an original: an existing copy of it is kept.
// With showNotice 1 a backup made now is announced.
// What a run did beyond its result, for the front ends to tell the user.
struct BackupReport {
  // False when the state file already marked a complete backup.
  bool backedUpNow = false;
  // Gun-carrying profiles tolvex had stripped when they were backed up, and
  // for which the backup holds no copy with guns: tolvex cannot give them
  // their guns back.
  int alreadyStripped = 0;
  // Their backup copies, as formed ("<work>\backups\objects_dp\x.dp").
  std::vector<std::string> alreadyStrippedCopies;
};

// `report`, when given, says what the run did.
platform::Status BackupGameProfiles(Install& install, int showNotice,
                                    BackupReport* report = nullptr);

// Whether a backup made now would take `live`, the bytes of the live
// profile of `profile`, in as its original: the profile carries guns,
// tolvex did not strip it, and a ship profile is one its ship's
// configuration lists. A backup copy that holds other bytes is then
// replaced.
bool BackupTakesIn(Install& install, const BackedUpProfile& profile,
                   std::string_view live);

// Whether `copy`, the bytes of a backup copy, is one no backup makes: empty,
// or without the non-empty "GUN.0" in "GUNS.0" that every copied profile
// carries. Putting it back would take a profile's guns away, or the
// profile itself. A copy without a "gunstations" section is not damaged:
// stripping adds the section.
bool DamagedCopy(std::string_view copy);

// Forgets the backup, as a re-backup does before backing up afresh: deletes
// the state file. Fails, naming it and saying why, when the state file
// stays: the backup would find it and copy nothing.
platform::Status ForgetBackup(Install& install);

// The backup's first step alone, for front ends that must write nothing:
// sets install.edition from the game executable beside the work folder,
// and leaves it unchanged when it fails.
platform::Status DetectGameEdition(Install& install);
