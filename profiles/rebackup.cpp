// Re-backup as one operation: restore, forget the backup, back up afresh.
#include "profiles/rebackup.h"

platform::Status ReBackupProfiles(Install& install, ReBackupReport* report) {
  ReBackupReport ignored;
  ReBackupReport& run = report ? *report : ignored;
  run = {};
  // Profiles changed since the backup stay in the game for the backup below
  // to take in.
  if (platform::Status s = SwapProfiles(install, Restore, &run.restore,
                                        ChangedProfiles::kLeaveForBackup);
      !s.ok())
    return s;
  run.restored = true;
  // A state file that stayed would make the backup below copy nothing and
  // succeed; the old backup stays in use instead.
  if (platform::Status s = ForgetBackup(install); !s.ok()) return s;
  return BackupGameProfiles(install, 0, &run.backup);
}
