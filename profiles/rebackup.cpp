// Re-backup as one operation: restore, forget the backup, back up afresh.
#include "profiles/rebackup.h"

#include "install/layout.h"
#include "profiles/operation_support.h"

namespace {

// Forgets the backup copies of the ships whose game folder is gone, which
// the restore left out: the backup that follows makes none in their place.
// Their backup folders stay, empty.
platform::Status ForgetLeftOutShips(Install& install,
                                    const std::vector<std::string>& ships) {
  for (const std::string& ship : ships) {
    std::string pattern;
    if (platform::Status s =
            install.Path(pattern, "Error", kBackupShipsDir, {ship, "*.dp"});
        !s.ok())
      return s;
    for (const platform::Entry& entry : ProfileEntries(install.disk, pattern)) {
      std::string copy;
      if (platform::Status s =
              install.Path(copy, "Error", kBackupShipsDir, {ship, entry.name});
          !s.ok())
        return s;
      if (platform::Status s = install.disk.Remove(copy);
          !s.ok() && s.kind() != platform::FailureKind::kNotFound)
        return FileFailure("Error", "Could not delete", copy, s);
    }
  }
  return {};
}

}  // namespace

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
  if (platform::Status s =
          ForgetLeftOutShips(install, run.restore.leftOutShips);
      !s.ok())
    return s;
  // A state file that stayed would make the backup below copy nothing and
  // succeed; the old backup stays in use instead.
  if (platform::Status s = ForgetBackup(install); !s.ok()) return s;
  return BackupGameProfiles(install, 0, &run.backup);
}
