// Swap and restore: every backed-up profile goes back into the game, each
// live file written once and atomically, with its gun stations stripped when
// the mission puts its unit type on the chosen side. A live profile changed
// since the backup is kept in the work folder's "changed" folder before it
// is replaced.
#include "profiles/swap.h"

#include <cstdio>
#include <exception>
#include <new>
#include <optional>
#include <stdexcept>
#include <string>

#include "install/bounded_format.h"
#include "install/layout.h"
#include "profiles/backup.h"
#include "profiles/backup_tree.h"
#include "profiles/changed_profiles.h"
#include "profiles/companion_files.h"
#include "profiles/install_links.h"
#include "profiles/leftover_cleanup.h"
#include "profiles/operation_support.h"
#include "profiles/strip_decision.h"
#include "profiles/swap_plan.h"

namespace {

using platform::Status;

constexpr const char* kCaption = "Error";

Status Fail(platform::FailureKind kind, const char* text) {
  return Status::Failure(kind, text, kCaption);
}

Status WriteFailure(const std::string& path, const Status& cause) {
  return FileFailure(kCaption, "Could not write", path, cause);
}

// What one run carries from profile to profile.
struct Run {
  Install& install;
  ProfileMode mode;
  ChangedProfiles changed;
  SwapReport& report;
  std::string stateFile;  // I
  SwapPlan plan;
  KeptProfiles kept;
};

// The step before a live profile is replaced: `live` gets its bytes, and
// when it has changed since the backup (`saved` holds the copy's bytes),
// they are kept, or it is left in place for a re-backup to take in
// (`replace` false). Nothing is replaced before this returns. The backup
// copy that the re-backup's backup will replace with the profile's bytes
// is kept in their stead: it may be the only original there is.
Status KeepIfChanged(Run& run, const BackedUpProfile& profile,
                     const std::string& saved, LiveProfile& live,
                     bool& replace) {
  replace = true;
  if (Status s = ReadLiveProfile(run.install, profile, live); !s.ok()) return s;
  if (!live.present || !ChangedSinceBackup(live.bytes, saved)) return {};
  if (run.changed == ChangedProfiles::kLeaveForBackup &&
      !StrippedByTolvex(live.bytes)) {
    replace = false;
    if (!BackupTakesIn(run.install, profile, live.bytes)) return {};
    if (Status s = run.kept.Keep(profile, saved); !s.ok()) return s;
    ++run.report.keptBackupCopies;
    return {};
  }
  if (Status s = run.kept.Keep(profile, live.bytes); !s.ok()) return s;
  ++run.report.keptChanged;
  return {};
}

// Puts the saved copy B back over the live profile L, stripped or not, then
// records a strip and deletes the companion ".cdp" when its folder's
// listing `companions` holds one. A changed L is kept first.
Status PutBack(Run& run, const BackedUpProfile& profile,
               const CompanionFiles& companions) {
  platform::Disk& disk = run.install.disk;
  const char* name = profile.fileName.c_str();
  const std::string& saved = profile.savedPath;
  const std::string& live = profile.livePath;
  std::string bytes;
  if (Status s = disk.Read(saved, bytes); !s.ok())
    return FileFailure(kCaption, "Could not read", saved, s);

  bool replace = true;
  LiveProfile current;
  if (Status s = KeepIfChanged(run, profile, bytes, current, replace); !s.ok())
    return s;
  if (!replace) return {};
  // From here on the live profile is replaced: a copy kept above is written
  // before.

  bool strip = StripsGuns(run.mode) && run.plan.Decide(profile, &bytes).strip;
  if (strip) bytes = StripGunstations(std::move(bytes));
  // Most live profiles hold these bytes already (each is compared with what
  // was just read) and are left as they are.
  if (Status s =
          disk.Replace(live, bytes, current.present ? &current.bytes : nullptr);
      !s.ok())
    return WriteFailure(live, s);
  if (strip) {
    if (Status s = run.install.profiles.WritePrivateProfileStringA(
            kStrippedSection, name, kStrippedValue, run.stateFile.c_str());
        !s.ok())
      return WriteFailure(run.stateFile, s);
  }

  // bunker.dp -> bunker.cdp, BUNKER.DP -> BUNKER.cdp. One character longer
  // than the live path, so it must fit on its own.
  std::string companion;
  if (Status s = FormatPath(companion, kCaption, "%.*scdp",
                            static_cast<int>(live.size() - 2), live.c_str());
      !s.ok())
    return s;
  const std::size_t slash = companion.find_last_of('\\');
  if (companions.Listed(std::string_view(companion).substr(slash + 1))) {
    // A missing companion is fine; one that stays is not.
    if (Status s = disk.Remove(companion);
        !s.ok() && s.kind() != platform::FailureKind::kNotFound)
      return FileFailure(kCaption, "Could not delete", companion, s);
  }
  return {};
}

Status Swap(Install& install, ProfileMode mode, SwapReport& report,
            ChangedProfiles changed) {
  platform::ProfileFiles& profiles = install.profiles;
  if (!install.disk.CanRead(install.Place(kStateFile)))
    return Fail(platform::FailureKind::kNotFound,
                "Invalid backup of DP's, INI file not found");

  if (Status s = CheckWhereWritesLead(install, kCaption); !s.ok()) return s;
  const WritingMark mark(install);
  // Every file of the run, the state file's three writes included, goes in
  // one batch: put in place in the order written once all are durable, at
  // the end or when the run stops (see DiskBatch). A kept copy of a changed
  // profile is staged ahead of the rest (see StagedAhead): it is on the
  // device before the profile it saves is replaced.
  platform::DiskBatch batch(install.disk);
  Run run{install, mode, changed, report, {}, {}, KeptProfiles(install)};
  if (Status s = install.Path(run.stateFile, kCaption, kStateFile); !s.ok())
    return s;
  if (Status s = profiles.WritePrivateProfileSectionA(kStrippedSection, "",
                                                      run.stateFile.c_str());
      !s.ok())
    return WriteFailure(run.stateFile, s);

  if (Status s = run.plan.Begin(install, mode); !s.ok()) return s;
  report.missionListsNoUnits = run.plan.missionListsNoUnits();

  // One key per stripped profile: the keys are held in memory and the state
  // file is written once they are all there. A run that stops part-way
  // still writes the keys of what it stripped; one cut short by an
  // exception leaves the section as emptied above.
  struct HeldKeys {
    HeldKeys(platform::ProfileFiles& profiles, const std::string& path)
        : profiles(profiles) {
      profiles.DeferWrites(path.c_str());
    }
    ~HeldKeys() { profiles.CancelWrites(); }
    platform::ProfileFiles& profiles;
  } held(profiles, run.stateFile);
  // The profiles in the backup tree's order, each live folder's companions
  // listed once as the walk comes to it.
  std::optional<CompanionFiles> companions;
  Status failure;
  const BackupTreeVisitor putBack{
      [&](const std::string& liveFolder) {
        companions.emplace(install.disk, liveFolder);
      },
      [&](const BackedUpProfile& profile) {
        failure = PutBack(run, profile, *companions);
        return failure.ok();
      }};
  WalkBackupTree(install, putBack, failure);
  if (Status s = profiles.FlushWrites(); !s.ok() && failure.ok())
    return WriteFailure(run.stateFile, s);
  if (!failure.ok()) return failure;

  char value[16];
  std::snprintf(value, sizeof value, "%i", mode);
  if (Status s = profiles.WritePrivateProfileStringA(
          kMainSection, kLastSaveKey, value, run.stateFile.c_str());
      !s.ok())
    return WriteFailure(run.stateFile, s);
  return CommitWrites(batch, kCaption);
}

}  // namespace

Status SwapProfiles(Install& install, ProfileMode mode, SwapReport* report,
                    ChangedProfiles changed) {
  SwapReport ignored;
  if (!ModeFromValue(mode))
    return Status::Failure(platform::FailureKind::kInvalidArgument,
                           FormatText("Unknown mode %d: no profile was changed",
                                      static_cast<int>(mode)),
                           kCaption);
  try {
    return Swap(install, mode, report ? *report : ignored, changed);
  } catch (const std::bad_alloc&) {
    return Fail(platform::FailureKind::kOutOfMemory, "Out of memory");
  } catch (const std::length_error&) {
    return Fail(platform::FailureKind::kOutOfMemory, "Out of memory");
  } catch (const std::exception& e) {
    return Status::Failure(platform::FailureKind::kOther,
                           std::string("Unexpected failure: ") + e.what(),
                           kCaption);
  }
}
