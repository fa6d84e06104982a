// Swap and restore: every backed-up profile goes back into the game, each
// live file written once and atomically, with its gun stations stripped when
// the mission puts its unit type on the chosen side.
#include "profiles/swap.h"

#include <cstdio>
#include <exception>
#include <new>
#include <optional>
#include <stdexcept>
#include <string>

#include "install/bounded_format.h"
#include "install/layout.h"
#include "profiles/backup_tree.h"
#include "profiles/companion_files.h"
#include "profiles/leftover_cleanup.h"
#include "profiles/operation_support.h"
#include "profiles/strip_decision.h"
#include "profiles/unit_table.h"

namespace {

constexpr const char* kCaption = "Error";

// "<action> <path>\n<reason>" within the 256-character message. A path too
// long for it is named by its file name alone, and when even that does not
// fit, described instead: a message is never shown cut short.
int FileFailure(const char* action, const std::string& path,
                const std::string& reason) {
  std::size_t slash = path.find_last_of("\\/");
  std::string bare = slash == std::string::npos ? path : path.substr(slash + 1);
  std::string message;
  if (FormatBounded(message, kMaxMessage, "%s %s\n%s", action, path.c_str(),
                    reason.c_str()) ||
      FormatBounded(message, kMaxMessage, "%s %s\n%s", action, bare.c_str(),
                    reason.c_str()) ||
      FormatBounded(message, kMaxMessage,
                    "%s a file whose name is too long to show\n%s", action,
                    reason.c_str()))
    return ShowFailure(kCaption, message);
  return ShowFailure(kCaption, std::string(action) + " a file");
}

// What one run carries from profile to profile.
struct Run {
  int mode;
  std::string stateFile;  // I
  UnitTypeTable table;
};

// Puts the saved copy B back over the live profile L, stripped or not, then
// records a strip and deletes the companion ".cdp" when its folder's
// listing `companions` holds one.
int PutBack(Run& run, const char* name, const std::string& saved,
            const std::string& live, const CompanionFiles& companions) {
  std::string bytes;
  if (!platform::ReadFileBytes(saved.c_str(), bytes))
    return FileFailure("Could not read", saved, platform::LastErrorText());

  bool strip =
      IsSwapMode(run.mode) &&
      DecideStrip(run.table, name, saved.c_str(), run.mode, &bytes).strip;
  if (strip) bytes = StripGunstations(std::move(bytes));
  if (!platform::ReplaceFileContents(live.c_str(), bytes))
    return FileFailure("Could not write", live, platform::LastErrorText());
  if (strip &&
      !platform::WritePrivateProfileStringA(
          kStrippedSection, name, kStrippedValue, run.stateFile.c_str()))
    return FileFailure("Could not write", run.stateFile,
                       platform::LastErrorText());

  // bunker.dp -> bunker.cdp, BUNKER.DP -> BUNKER.cdp. One character longer
  // than the live path, so it must fit on its own.
  std::string companion;
  if (!FormatPath(companion, kCaption, "%.*scdp",
                  static_cast<int>(live.size() - 2), live.c_str()))
    return 1;
  const std::size_t slash = companion.find_last_of('\\');
  if (companions.Listed(std::string_view(companion).substr(slash + 1)) &&
      platform::remove(companion.c_str()) != 0) {
    // A missing companion is fine; one that stays is not.
    std::string reason = platform::LastErrorText();
    FolderEnumeration stays(companion.c_str());
    if (stays.found())
      return FileFailure("Could not delete", companion, reason);
  }
  return 0;
}

int Swap(int mode) {
  if (std::FILE* state = platform::fopen(kStateFile, "rt")) {
    platform::fclose(state);
  } else {
    return ShowFailure(kCaption, "Invalid backup of DP's, INI file not found");
  }

  const WritingMark mark;
  Run run{mode, {}, {}};
  if (!FormatPath(run.stateFile, kCaption, "%s\\%s", g_workDir, kStateFile))
    return 1;
  if (!platform::WritePrivateProfileSectionA(kStrippedSection, "",
                                             run.stateFile.c_str()))
    return FileFailure("Could not write", run.stateFile,
                       platform::LastErrorText());

  if (IsSwapMode(mode)) {
    if (std::FILE* mission = platform::fopen(kMissionFile, "rt")) {
      platform::fclose(mission);
    } else {
      return ShowFailure(kCaption, "Unable to location multiplayer.mis file");
    }
    std::string missionPath;
    if (!FormatPath(missionPath, kCaption, "%s\\..\\multiplayer.mis",
                    g_workDir))
      return 1;
    if (BuildUnitTypeTable(missionPath.c_str(), run.table) != 0) return 1;
  }

  // One key per stripped profile: the keys are held in memory and the state
  // file is written once they are all there. A run that stops part-way
  // still writes the keys of what it stripped; one cut short by an
  // exception leaves the section as emptied above.
  struct HeldKeys {
    explicit HeldKeys(const std::string& path) {
      platform::DeferProfileWrites(path.c_str());
    }
    ~HeldKeys() { platform::CancelProfileWrites(); }
  } held(run.stateFile);
  // The profiles in the backup tree's order, each live folder's companions
  // listed once as the walk comes to it.
  std::optional<CompanionFiles> companions;
  const BackupTreeVisitor putBack{
      [&](const std::string& liveFolder) { companions.emplace(liveFolder); },
      [&](const BackedUpProfile& profile) {
        return PutBack(run, profile.fileName.c_str(), profile.savedPath,
                       profile.livePath, *companions) == 0;
      }};
  std::string walkFailure;
  int failed = 0;
  switch (WalkBackupTree(putBack, walkFailure)) {
    case WalkEnd::kComplete:
      break;
    case WalkEnd::kStopped:
      failed = 1;
      break;
    case WalkEnd::kFailed:
      failed = ShowFailure(kCaption, walkFailure);
      break;
  }
  if (!platform::FlushProfileWrites() && failed == 0)
    return FileFailure("Could not write", run.stateFile,
                       platform::LastErrorText());
  if (failed != 0) return 1;

  char value[16];
  std::snprintf(value, sizeof value, "%i", mode);
  if (!platform::WritePrivateProfileStringA(kMainSection, kLastSaveKey, value,
                                            run.stateFile.c_str()))
    return FileFailure("Could not write", run.stateFile,
                       platform::LastErrorText());
  return 0;
}

}  // namespace

int SwapProfiles(int mode) {
  try {
    return Swap(mode);
  } catch (const std::bad_alloc&) {
    return ShowFailure(kCaption, "Out of memory");
  } catch (const std::length_error&) {
    return ShowFailure(kCaption, "Out of memory");
  } catch (const std::exception& e) {
    return ShowFailure(kCaption,
                       std::string("Unexpected failure: ") + e.what());
  }
}
