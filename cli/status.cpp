// The status report. Everything here reads: no profile write, no state-file
// write, no backup. It counts what the live profiles are now, from the
// files, and says when that is not what the state file records: a swap or
// restore that stopped part-way leaves the two apart.
#include "cli/status.h"

#include <cstdio>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "cli/json.h"
#include "cli/live_profiles.h"
#include "install/bounded_format.h"
#include "install/layout.h"
#include "platform/display_path.h"
#include "profiles/backup_tree.h"
#include "profiles/companion_files.h"
#include "profiles/operation_support.h"
#include "profiles/recorded_mode.h"

namespace cli {
namespace {

// The label for text output; EditionKey below gives the short key for JSON. Any edition other than
// the two known ones is reported as unknown rather than refused.
const char* EditionName(std::int32_t edition) {
  switch (edition) {
    case kEditionCfs:
      return "CFS (combatfs.exe)";
    case kEditionCfs2:
      return "CFS2 (cfs2.exe)";
    default:
      return "unknown";
  }
}

const char* EditionKey(std::int32_t edition) {
  switch (edition) {
    case kEditionCfs:
      return "CFS";
    case kEditionCfs2:
      return "CFS2";
    default:
      return "unknown";
  }
}

// The LAST_SAVE value, its number kept in the label; 0 means no mode recorded, and any other value
// is shown with its number so it stays visible.
std::string ModeName(int lastSave) {
  switch (lastSave) {
    case AlliedFriendly:
      return "Allied friendly (LAST_SAVE=1)";
    case AxisFriendly:
      return "Axis friendly (LAST_SAVE=2)";
    case Restore:
      return "restored or freshly backed up (LAST_SAVE=4)";
    case 0:
      return "none recorded";
    default:
      return FormatText("unknown (LAST_SAVE=%d)", lastSave);
  }
}

// The same cases as ModeName, as single words for the JSON "last_mode"; the number itself goes out
// as "last_save".
const char* ModeKey(int lastSave) {
  switch (lastSave) {
    case AlliedFriendly:
      return "allied";
    case AxisFriendly:
      return "axis";
    case Restore:
      return "restored";
    case 0:
      return "none";
    default:
      return "unknown";
  }
}

// The folder the operations reach as "<work folder>\..", as the system
// names it; the path as formed when it cannot be resolved.
std::string GameFolder(const Install& install) {
  std::filesystem::path formed = std::filesystem::path(install.workDir) / "..";
  std::error_code error;
  // canonical resolves the ".." and fails when the folder does not exist; the error code keeps it
  // from throwing, and the unresolved path is shown instead.
  std::filesystem::path resolved = std::filesystem::canonical(formed, error);
  return error ? formed.string() : resolved.string();
}

// Picks the noun by count: 1 gives "1 ship folder", 0 or 2 give "0 ship folders" and "2 ship
// folders".
std::string Plural(std::size_t count, const char* one, const char* many) {
  return FormatText("%zu %s", count, count == 1 ? one : many);
}

// Everything the report needs, gathered once by Find and only read by PrintText and JsonReport.
struct Findings {
  bool backupComplete = false;
  std::size_t objects = 0, shipProfiles = 0;
  std::set<std::string> shipFolders;
  std::string walkFailure;
  int lastSave = 0;
  // The state file's "STRIPPED_DPS" keys that name backed-up profiles, in
  // backup order, each name once.
  std::vector<std::string> recorded;
  // Game paths (objects_dp\bunker.dp) by what the live profile is now.
  std::vector<std::string> stripped, asBackedUp, changed;
  std::vector<std::string> missing;  // with why, "objects_dp\x.dp (missing)"
  // Filled together with `missing`, in the same order: the bare paths for JSON, where `missing`
  // carries the reason for text.
  std::vector<std::string> missingPaths;
  std::vector<std::string> unknown;  // backup copies that cannot be read
  std::vector<std::string> kept;
  // Backup copies a swap or restore stops at: "backups\\objects_dp\\x.dp".
  std::vector<std::string> damaged;
  // Pairs of profiles whose names differ only in letter case, in a live
  // folder a swap writes: "objects_dp\\bunker.dp and BUNKER.dp".
  std::vector<std::string> caseTwins;
  // Backed-up ship folders whose game folder is gone: swap and restore
  // leave them out.
  std::vector<std::string> leftOutShips;
  // Empty when the files are as the state file records; otherwise the one
  // line that says how they differ and what to run.
  std::string mismatch;
};

Findings Find(Install& install, const std::string& stateFile) {
  Findings findings;
  RecordedModeCheck check(install, stateFile);
  // The recorded mode and the kept copies are read before the backup check, so they are reported
  // even when no backup is complete.
  findings.lastSave = check.lastSave();
  findings.kept = KeptCopies(install);
  findings.backupComplete = install.disk.CanRead(install.Place(kStateFile));
  // Without a readable state file every count stays zero and no list but `kept` is filled.
  if (!findings.backupComplete) return findings;

  findings.leftOutShips = check.leftOutShips();
  std::optional<CompanionFiles> folder;
  // Starts true so no twin check runs before a folder has been entered; each folder callback
  // clears it, so the first profile of that folder checks the folder once, and `folder` has been
  // set by then.
  bool folderSeen = true;
  const BackupTreeVisitor look{
      [&](const std::string& liveFolder) {
        folder.emplace(install.disk, liveFolder);
        folderSeen = false;
      },
      [&](const BackedUpProfile& profile) {
        // A profile outside any ship folder counts as an object profile; ship profiles also add
        // their folder to a set, so three profiles in one folder give 3 ship profiles in 1 ship
        // folder.
        if (profile.shipFolder.empty()) {
          ++findings.objects;
        } else {
          ++findings.shipProfiles;
          findings.shipFolders.insert(profile.shipFolder);
        }
        if (!folderSeen) {
          folderSeen = true;
          // The profile's game folder: the path cut at its last backslash, so
          // "objects_dp\bunker.dp" gives "objects_dp", to which the first twin's name is joined.
          std::string where = profile.GamePath();
          where.resize(where.find_last_of('\\'));
          if (!folder->firstTwin().empty())
            findings.caseTwins.push_back(
                platform::DisplayPath(where + "\\" + folder->firstTwin()) +
                " and " + folder->secondTwin());
        }
        // Left-out profiles were already counted above but get no state, so the counts can exceed
        // the sum of the state lists.
        if (check.LeftOut(profile)) return true;
        const LiveProfileLook live = check.Look(profile);
        const std::string path = platform::DisplayPath(profile.GamePath());
        // A damaged copy is listed on its own and the profile is still sorted by state below, so
        // it can appear in two lists.
        if (live.damagedCopy)
          findings.damaged.push_back(
              platform::DisplayPath("backups\\" + profile.GamePath()));
        switch (live.state) {
          case LiveState::kAsBackedUp:
            findings.asBackedUp.push_back(path);
            break;
          case LiveState::kStripped:
            findings.stripped.push_back(path);
            break;
          case LiveState::kChanged:
            findings.changed.push_back(path);
            break;
          case LiveState::kMissing:
            findings.missingPaths.push_back(path);
            findings.missing.push_back(path + " (" + live.why + ")");
            break;
          case LiveState::kUnknown:
            findings.unknown.push_back(path + " (" + live.why + ")");
            break;
        }
        return true;
      }};
  // A failed walk does not end the report: its text is kept for the "a swap would fail" line and
  // the "problem" member, and the lists hold what was seen before it stopped.
  platform::Status failure;
  if (WalkBackupTree(install, look, failure) == WalkEnd::kFailed)
    findings.walkFailure = failure.text();
  // Taken from the check only after every profile of the walk has gone through it, as is the
  // difference below.
  findings.recorded = check.recorded();
  if (std::string difference = check.Difference(); !difference.empty())
    findings.mismatch =
        difference +
        ": the last swap or restore did not finish. Run tolvex-cli restore.";
  return findings;
}

void PrintList(const char* heading, const std::vector<std::string>& lines) {
  // The count is printed even when it is 0, followed by one line per entry indented two spaces.
  std::printf("%s: %zu\n", heading, lines.size());
  for (const std::string& line : lines) std::printf("  %s\n", line.c_str());
}

void PrintText(const Install& install, const Findings& findings) {
  std::printf("Edition:     %s\n", EditionName(install.edition));
  std::printf("Work folder: %s\n", install.workDir.c_str());
  std::printf("Game folder: %s\n", GameFolder(install).c_str());
  // With no complete backup only the edition, the folders, the backup line and any kept copies are
  // printed.
  if (!findings.backupComplete) {
    std::printf(
        "Backup:      none complete yet (no %s); make one with tolvex-cli "
        "backup, or start tolvex\n",
        kStateFile);
    if (!findings.kept.empty())
      PrintList("Kept copies in the changed folder", findings.kept);
    return;
  }

  // CFS has no ship part; otherwise, e.g. "Backup: complete, 12 object profiles, 3 ship profiles
  // in 1 ship folder".
  std::string ships =
      install.edition == kEditionCfs
          ? std::string()
          : ", " +
                Plural(findings.shipProfiles, "ship profile", "ship profiles") +
                " in " +
                Plural(findings.shipFolders.size(), "ship folder",
                       "ship folders");
  std::printf(
      "Backup:      complete, %s%s\n",
      Plural(findings.objects, "object profile", "object profiles").c_str(),
      ships.c_str());
  if (!findings.walkFailure.empty())
    std::printf("             but a swap would fail: %s\n",
                findings.walkFailure.c_str());
  std::printf("Last mode:   %s\n", ModeName(findings.lastSave).c_str());
  // These counts use `missing`, which has the same size as `missingPaths`; unreadable copies are
  // counted in none of them.
  std::printf(
      "Profiles:    %zu stripped, %zu as backed up, %zu changed since the "
      "backup, %zu missing\n",
      findings.stripped.size(), findings.asBackedUp.size(),
      findings.changed.size(), findings.missing.size());
  if (!findings.mismatch.empty())
    std::printf("Mismatch:    %s\n", findings.mismatch.c_str());

  // The stripped and changed lists are printed even when empty; missing, not compared, damaged,
  // case twins and left-out ships only when they have entries.
  PrintList("Stripped now", findings.stripped);
  PrintList("Changed since the backup", findings.changed);
  if (!findings.missing.empty()) PrintList("Missing", findings.missing);
  if (!findings.unknown.empty()) PrintList("Not compared", findings.unknown);
  if (!findings.damaged.empty()) {
    PrintList("Damaged backup copies", findings.damaged);
    std::printf(
        "A swap or restore stops at a damaged backup copy, empty or without "
        "guns, and\nchanges nothing. Where the live profile still has its "
        "guns, press Re-backup\n(tolvex-cli rebackup); otherwise reinstall "
        "that profile first.\n");
  }
  if (!findings.caseTwins.empty()) {
    PrintList("Names differing only in letter case", findings.caseTwins);
    std::printf(
        "The game uses one profile of each pair; backup, swap and restore "
        "stop at them.\nRemove the one the game should not use.\n");
  }
  if (!findings.leftOutShips.empty()) {
    PrintList("Ship folders gone from the game", findings.leftOutShips);
    std::printf(
        "Swap and restore leave their backed-up profiles out; Re-backup "
        "forgets them.\n");
  }
  // The kept list is always printed here, its explanation only when it has entries.
  PrintList("Kept copies in the changed folder", findings.kept);
  if (!findings.kept.empty())
    std::printf(
        "The kept copies are in %s. To make the newest copy of each the "
        "original\nagain (a mod a swap kept, or an original a re-backup "
        "replaced): Take in kept\nprofiles in the window's menu, or "
        "tolvex-cli takein.\n",
        platform::DisplayPath(install.Place(kChangedDir)).c_str());
  if (!findings.changed.empty())
    std::printf(
        "The changed profiles differ from their backup by more than stripped "
        "gun\nstations, as after a game update or a mod installed after the "
        "backup. A swap\nor restore keeps a copy of each in the changed "
        "folder before it puts the\nbacked-up profile back. To make them the "
        "new originals, press Re-backup\n(tolvex-cli rebackup) before "
        "swapping again.\n");
}

std::string JsonReport(const Install& install, const Findings& findings) {
  // Nested objects are built first and inserted whole through Value; "problem" is null when the
  // walk did not fail.
  JsonObject backup;
  backup.Int("object_profiles", static_cast<std::int64_t>(findings.objects))
      .Int("ship_profiles", static_cast<std::int64_t>(findings.shipProfiles))
      .Int("ship_folders",
           static_cast<std::int64_t>(findings.shipFolders.size()))
      .StringOrNull("problem", findings.walkFailure);
  JsonObject counts;
  counts.Int("stripped", static_cast<std::int64_t>(findings.stripped.size()))
      .Int("as_backed_up",
           static_cast<std::int64_t>(findings.asBackedUp.size()))
      .Int("changed", static_cast<std::int64_t>(findings.changed.size()))
      .Int("missing", static_cast<std::int64_t>(findings.missing.size()));
  JsonObject report;
  // Every key is present whatever was found: lists as arrays, possibly empty, and "mismatch" as
  // null when the files agree with the state file. "errors" is always empty, as only a successful
  // run reaches here.
  report.Bool("ok", true)
      .String("command", "status")
      .String("edition", EditionKey(install.edition))
      .String("work_folder", install.workDir)
      .String("game_folder", GameFolder(install))
      .Bool("backup_complete", findings.backupComplete)
      .Value("backup", backup.text())
      .Int("last_save", findings.lastSave)
      .String("last_mode", ModeKey(findings.lastSave))
      .Value("recorded_stripped", JsonStrings(findings.recorded))
      .Value("counts", counts.text())
      .Value("stripped", JsonStrings(findings.stripped))
      .Value("changed", JsonStrings(findings.changed))
      .Value("missing", JsonStrings(findings.missingPaths))
      .Value("kept_copies", JsonStrings(findings.kept))
      .Value("damaged_copies", JsonStrings(findings.damaged))
      .Value("case_twins", JsonStrings(findings.caseTwins))
      .Value("left_out_ships", JsonStrings(findings.leftOutShips))
      .Bool("agrees_with_state_file", findings.mismatch.empty())
      .StringOrNull("mismatch", findings.mismatch)
      .Value("errors", "[]");
  return report.text();
}

}  // namespace

int RunStatus(Install& install, bool json) {
  std::string stateFile;
  // Forms the state file's path in the work folder; when that fails, the failure is shown through
  // the install's messages and the exit status is 1.
  if (platform::Status s = install.Path(stateFile, "Error", kStateFile);
      !s.ok()) {
    install.messages.Failure(s);
    return 1;
  }
  // From here the exit status is 0 even with a mismatch, a failed walk or damaged copies: the
  // report carries them, not the status.
  const Findings findings = Find(install, stateFile);
  if (json)
    std::printf("%s\n", JsonReport(install, findings).c_str());
  else
    PrintText(install, findings);
  // Flushed so the whole report is out before anything later is written to standard error.
  std::fflush(stdout);
  return 0;
}

}  // namespace cli
