// Swap and restore: every backed-up profile goes back into the game, each
// live file written once and atomically, with its gun stations stripped when
// the mission puts its unit type on the chosen side. A live profile changed
// since the backup is kept in the work folder's "changed" folder before it
// is replaced.
#include "profiles/swap.h"

#include <cstddef>
#include <cstdio>
#include <exception>
#include <functional>
#include <map>
#include <new>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "install/bounded_format.h"
#include "install/layout.h"
#include "platform/display_path.h"
#include "profiles/backup.h"
#include "profiles/backup_tree.h"
#include "profiles/changed_profiles.h"
#include "profiles/companion_files.h"
#include "profiles/install_links.h"
#include "profiles/leftover_cleanup.h"
#include "profiles/listing_snapshot.h"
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

// How far a run goes. A companion that cannot be deleted stops the run at
// its profile; since the companions are deleted once every profile is
// staged, the run is then made again up to that profile, and ends with that
// failure.
struct Reach {
  std::size_t profiles = static_cast<std::size_t>(-1);
  Status endsWith;
};

// What one run carries from profile to profile.
struct Run {
  Install& install;
  ProfileMode mode;
  ChangedProfiles changed;
  SwapReport& report;
  std::string stateFile;  // I
  SwapPlan plan;
  KeptProfiles kept;
  // The profiles the batch replaces, by their live path as spelled: the
  // commit hands back any of them edited since it was read.
  std::map<std::string, BackedUpProfile, std::less<>> replaced;
  // The companions to delete once the walk is over, each with the number of
  // profiles visited up to its own: a run stopped by a damaged copy or by
  // letter-case twins has deleted none.
  std::vector<std::pair<std::size_t, std::string>> companions;
  std::size_t visited = 0;
  // Set by a failure that must put nothing in place.
  bool abandon = false;
};

// The failure for a damaged copy: `format` takes the copy's path (as the
// system shows it, or from the work folder when that does not fit), `what`
// is wrong with it, and the live profile's game path, which is also the
// failure's subject (the command line adds a hint for it).
Status CopyFailure(const BackedUpProfile& profile, const char* format,
                   const char* what) {
  const std::string game = profile.GamePath();
  const std::string full = platform::DisplayPath(profile.savedPath);
  const std::string relative = "backups\\" + game;
  return BoundedFailure(
      platform::FailureKind::kDamaged, kCaption,
      {FormatText(format, full.c_str(), what, game.c_str()),
       FormatText(format, relative.c_str(), what, game.c_str()),
       "A backup copy whose name is too long to show is damaged: no profile "
       "was changed."},
      game);
}

// A copy no backup makes stops the run before anything is put in place:
// putting it back would take the profile's guns, or the profile itself.
// The restore of a re-backup leaves a live profile that still has its guns
// for the backup to take in over the copy (`leave`).
Status CheckCopy(Run& run, const BackedUpProfile& profile,
                 const std::string& bytes, bool& leave) {
  leave = false;
  if (!DamagedCopy(bytes)) return {};
  LiveProfile live;
  const bool liveHasGuns = ReadLiveProfile(run.install, profile, live).ok() &&
                           live.present &&
                           BackupTakesIn(run.install, profile, live.bytes);
  if (liveHasGuns && run.changed == ChangedProfiles::kLeaveForBackup) {
    leave = true;
    return {};
  }
  run.abandon = true;
  const char* what = bytes.empty() ? "empty" : "no GUN.0 in GUNS.0";
  return CopyFailure(
      profile,
      liveHasGuns ? "Backup copy %s is damaged (%s): no profile was changed. "
                    "%s still has its guns: press Re-backup to back it up "
                    "afresh."
                  : "Backup copy %s is damaged (%s): no profile was changed. "
                    "%s has no guns either: reinstall that profile, then "
                    "press Re-backup.",
      what);
}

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
  bool leave = false;
  if (Status s = CheckCopy(run, profile, bytes, leave); !s.ok() || leave)
    return s;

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
  // was just read) and are left as they are. The stamp lets the commit find
  // an edit saved since the read (KeepEditedMeanwhile).
  if (!current.present || current.bytes != bytes)
    run.replaced.emplace(live, profile);
  if (Status s =
          disk.Replace(live, bytes, current.present ? &current.bytes : nullptr,
                       &current.stamp);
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
  if (companions.Listed(std::string_view(companion).substr(slash + 1)))
    run.companions.emplace_back(run.visited, std::move(companion));
  return {};
}

// Deletes the companions of the profiles put back, in their order. A
// missing companion is fine; one that stays is not, and `stopAt` gets the
// number of profiles the run visited up to its own.
Status RemoveCompanions(Run& run, std::size_t& stopAt) {
  for (const auto& [visited, companion] : run.companions) {
    if (Status s = run.install.disk.Remove(companion);
        !s.ok() && s.kind() != platform::FailureKind::kNotFound) {
      stopAt = visited;
      return FileFailure(kCaption, "Could not delete", companion, s);
    }
  }
  return {};
}

// Called by the commit, just before the renames, for a live profile that
// is no longer the file read before it was staged: an edit saved (or a
// profile installed) while the run went on. Its bytes now, when they are
// a change since the backup, are kept as any changed profile is, ahead of
// the renames.
Status KeepEditedMeanwhile(Run& run, std::string_view livePath,
                           std::string_view now) {
  const auto found = run.replaced.find(livePath);
  if (found == run.replaced.end()) return {};
  const BackedUpProfile& profile = found->second;
  std::string saved;
  if (Status s = run.install.disk.Read(profile.savedPath, saved); !s.ok())
    return FileFailure(kCaption, "Could not read", profile.savedPath, s);
  if (!ChangedSinceBackup(now, saved)) return {};
  if (Status s = run.kept.Keep(profile, now); !s.ok()) return s;
  ++run.report.keptChanged;
  return {};
}

// One run, as far as `reach` says. A companion that could not be deleted
// sets `again`, with the reach for the run to make again in its place.
Status PutBackAll(Install& install, ProfileMode mode, SwapReport& report,
                  ChangedProfiles changed, Reach& reach, bool& again) {
  again = false;
  platform::ProfileFiles& profiles = install.profiles;
  if (!install.disk.CanRead(install.Place(kStateFile)))
    return Fail(platform::FailureKind::kNotFound,
                "Invalid backup of DP's, INI file not found");

  // The walk below takes each live folder's listing the check read.
  ListingSnapshot listings(install.disk);
  if (Status s = CheckWhereWritesLead(install, kCaption, &listings); !s.ok())
    return s;
  const WritingMark mark(install);
  // Outlives the batch, whose commit may call back into it.
  Run run{install, mode, changed, report, {}, {}, KeptProfiles(install),
          {},      {},   0,       false};
  // Every file of the run, the state file's three writes included, goes in
  // one batch: put in place in the order written once all are durable, at
  // the end or when the run stops (see DiskBatch). A kept copy of a changed
  // profile is staged ahead of the rest (see StagedAhead): it is on the
  // device before the profile it saves is replaced.
  platform::DiskBatch batch(install.disk);
  install.disk.KeepChangedTargets(
      [&run](std::string_view spelled, std::string_view now) {
        return KeepEditedMeanwhile(run, spelled, now);
      });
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
  // A ship whose game folder was gone when the run began is left out; a
  // live folder that holds letter-case twins stops the run before its
  // first profile.
  report.leftOutShips = ShipFoldersGone(install);
  install.disk.WillRead(
      FilesTheWalkReads(install, listings, report.leftOutShips));
  const std::set<std::string> leftOut(report.leftOutShips.begin(),
                                      report.leftOutShips.end());
  std::optional<CompanionFiles> companions;
  bool twinsChecked = true;
  Status failure;
  const BackupTreeVisitor putBack{
      [&](const std::string& liveFolder) {
        companions.emplace(install.disk, liveFolder, &listings);
        twinsChecked = false;
      },
      [&](const BackedUpProfile& profile) {
        if (run.visited++ == reach.profiles) return false;
        if (!twinsChecked && !companions->firstTwin().empty()) {
          run.abandon = true;
          std::string folder = profile.GamePath();
          folder.resize(folder.find_last_of('\\'));
          failure = companions->TwinsFailure(kCaption, folder);
          return false;
        }
        twinsChecked = true;
        if (!profile.shipFolder.empty() && leftOut.count(profile.shipFolder))
          return true;
        failure = PutBack(run, profile, *companions);
        return failure.ok();
      }};
  WalkBackupTree(install, putBack, failure);
  install.disk.WillRead({});
  if (run.abandon) {
    // Nothing staged goes in place: the state file, the kept copies and
    // the profiles stay as they were.
    profiles.CancelWrites();
    batch.Abandon();
    profiles.Forget();
    report.keptChanged = 0;
    report.keptBackupCopies = 0;
    return failure;
  }
  // A run made again has deleted its companions already.
  std::size_t stopAt = 0;
  if (Status s = reach.endsWith.ok() ? RemoveCompanions(run, stopAt) : Status();
      !s.ok()) {
    profiles.CancelWrites();
    batch.Abandon();
    profiles.Forget();
    reach = {stopAt, s};
    again = true;
    return s;
  }
  if (failure.ok()) failure = reach.endsWith;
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

Status Swap(Install& install, ProfileMode mode, SwapReport& report,
            ChangedProfiles changed) {
  Reach reach;
  bool again = false;
  const Status s = PutBackAll(install, mode, report, changed, reach, again);
  if (!again) return s;
  report = {};
  return PutBackAll(install, mode, report, changed, reach, again);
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
