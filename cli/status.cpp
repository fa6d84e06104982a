// The status report. Everything here reads: no profile write, no state-file
// write, no backup. A live profile counts as changed when it is neither its
// backup nor its backup with the gun stations stripped, the only two things
// a swap or restore leaves behind.
#include "cli/status.h"

#include <cstdio>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "install/bounded_format.h"
#include "install/layout.h"
#include "profiles/backup_tree.h"
#include "profiles/operation_support.h"
#include "profiles/strip_decision.h"

namespace cli {
namespace {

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

// The folder the operations reach as "<work folder>\..", as the system
// names it; the path as formed when it cannot be resolved.
std::string GameFolder(const Install& install) {
  std::filesystem::path formed = std::filesystem::path(install.workDir) / "..";
  std::error_code error;
  std::filesystem::path resolved = std::filesystem::canonical(formed, error);
  return error ? formed.string() : resolved.string();
}

std::string Plural(std::size_t count, const char* one, const char* many) {
  return FormatText("%zu %s", count, count == 1 ? one : many);
}

struct ProfileFindings {
  std::size_t objects = 0, shipProfiles = 0;
  std::set<std::string> shipFolders;
  std::string walkFailure;
  std::vector<std::string> stripped;  // state-file keys, in backup order
  std::vector<std::string> changed;   // game paths, with what is wrong
};

// Whether `name` is a key of the state file's "STRIPPED_DPS" section.
// Keys compare ignoring case, so one key stands for every profile of that
// name; `seen` keeps the first spelling only.
bool RecordedAsStripped(Install& install, const std::string& stateFile,
                        const std::string& name, std::set<std::string>& seen) {
  char value[64];
  if (install.profiles.GetPrivateProfileStringA(kStrippedSection, name.c_str(),
                                                "", value, sizeof value,
                                                stateFile.c_str()) == 0)
    return false;
  std::string folded;
  for (char c : name)
    folded += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  return seen.insert(folded).second;
}

// "" when the live profile is the backup, with or without stripped gun
// stations; otherwise what differs.
std::string Difference(platform::Disk& disk, const BackedUpProfile& profile) {
  std::string saved, live;
  if (!disk.Read(profile.savedPath, saved).ok())
    return "backup copy unreadable";
  if (!disk.Read(profile.livePath, live).ok()) return "missing or unreadable";
  if (live == saved || live == StripGunstations(saved)) return {};
  return "differs from its backup";
}

ProfileFindings FindProfiles(Install& install, const std::string& stateFile) {
  ProfileFindings findings;
  std::set<std::string> seenNames;
  const BackupTreeVisitor look{
      {}, [&](const BackedUpProfile& profile) {
        if (profile.shipFolder.empty()) {
          ++findings.objects;
        } else {
          ++findings.shipProfiles;
          findings.shipFolders.insert(profile.shipFolder);
        }
        if (RecordedAsStripped(install, stateFile, profile.fileName, seenNames))
          findings.stripped.push_back(profile.fileName);
        std::string difference = Difference(install.disk, profile);
        if (!difference.empty())
          findings.changed.push_back(profile.GamePath() + " (" + difference +
                                     ")");
        return true;
      }};
  platform::Status failure;
  if (WalkBackupTree(install, look, failure) == WalkEnd::kFailed)
    findings.walkFailure = failure.text();
  return findings;
}

}  // namespace

int RunStatus(Install& install) {
  std::printf("Edition:     %s\n", EditionName(install.edition));
  std::printf("Work folder: %s\n", install.workDir.c_str());
  std::printf("Game folder: %s\n", GameFolder(install).c_str());

  std::string stateFile;
  if (platform::Status s = FormatPath(stateFile, "Error", "%s\\%s",
                                      install.workDir.c_str(), kStateFile);
      !s.ok()) {
    install.messages.Failure(s);
    return 1;
  }
  if (!install.disk.CanRead(install.Place(kStateFile))) {
    std::printf(
        "Backup:      none complete (no %s); the next start of tolvex backs "
        "up the game's profiles\n",
        kStateFile);
    std::fflush(stdout);
    return 0;
  }

  ProfileFindings findings = FindProfiles(install, stateFile);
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

  int lastSave = install.profiles.GetPrivateProfileIntA(
      kMainSection, kLastSaveKey, 0, stateFile.c_str());
  std::printf("Last mode:   %s\n", ModeName(lastSave).c_str());

  std::printf("Stripped by the last swap: %zu\n", findings.stripped.size());
  for (const std::string& name : findings.stripped)
    std::printf("  %s\n", name.c_str());

  std::printf("Changed since the backup: %zu\n", findings.changed.size());
  for (const std::string& change : findings.changed)
    std::printf("  %s\n", change.c_str());
  // Re-backup restores before it backs up, so on its own it would put the
  // old profiles back over the new ones too; say how to keep them.
  if (!findings.changed.empty())
    std::printf(
        "These differ from their backup by more than stripped gun stations, "
        "as after a\ngame update or a mod installed after the backup. The "
        "next swap or restore puts\nthe backed-up profiles back over them. "
        "To back up the new ones instead, use\nRe-backup (tolvex-cli "
        "rebackup); it restores the old profiles first, so install\nthe "
        "update or mod again afterwards, delete tolvex.ini and run "
        "tolvex-cli backup.\n");
  std::fflush(stdout);
  return 0;
}

}  // namespace cli
