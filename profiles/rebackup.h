// Re-backup: the backed-up profiles put back, the backup forgotten and made
// afresh, so that profiles changed since the backup become the originals.
#pragma once

#include "install/install.h"
#include "platform/status.h"
#include "profiles/backup.h"
#include "profiles/swap.h"

// What a re-backup did beyond its result, for the front ends to tell the
// user.
struct ReBackupReport {
  // False when the restore failed: the re-backup stopped before it forgot
  // the backup, and the old backup stays in use.
  bool restored = false;
  // The restore's report; profiles changed since the backup stay in the
  // game for the new backup to take in, but for those tolvex stripped,
  // which are kept and restored as a swap does.
  SwapReport restore;
  // The new backup's report, once the old backup was forgotten.
  BackupReport backup;
};

// Restores the profiles, forgets the backup and backs up afresh. A backup
// copy the new backup replaces with other bytes is kept first in the work
// folder's "changed" folder, as a swap keeps a changed profile, and durably
// so before the backup begins: a re-backup never loses an original. A backup
// that cannot be forgotten (its state file stays) is kept, and the
// re-backup fails. `report`, when given, says what the run did.
platform::Status ReBackupProfiles(Install& install,
                                  ReBackupReport* report = nullptr);
