// Swap and restore: every backed-up profile goes back into the game, each
// live file written once and atomically, with its gun stations stripped when
// the mission puts its unit type on the chosen side.
#include "profiles/swap.h"

#include <cstdio>
#include <cstring>
#include <exception>
#include <new>
#include <stdexcept>
#include <string>

#include "layout/bounded_format.h"
#include "layout/layout.h"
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

int PutBackObjects(Run& run) {
  FolderEnumeration objects("backups\\objects_dp\\*.dp");
  if (!objects.found())
    return ShowFailure(kCaption, "Could not locate backup object DP's");
  const CompanionFiles companions(std::string(g_workDir) + "\\" +
                                  kGameObjectsDir);
  do {
    const char* name = objects.entry().name;
    std::string live, saved;
    if (!FormatPath(live, kCaption, "%s\\%s\\%s", g_workDir, kGameObjectsDir,
                    name) ||
        !FormatPath(saved, kCaption, "%s\\%s\\%s", g_workDir, kBackupObjectsDir,
                    name))
      return 1;
    if (PutBack(run, name, saved, live, companions) != 0) return 1;
  } while (objects.Next());
  return 0;
}

int PutBackShip(Run& run, const char* ship) {
  std::string pattern;
  if (!FormatPath(pattern, kCaption, "%s\\%s\\%s\\*.dp", g_workDir,
                  kBackupShipsDir, ship))
    return 1;
  FolderEnumeration profiles(pattern.c_str());
  if (!profiles.found()) {
    std::string message;
    if (!FormatBounded(message, kMaxMessage,
                       "Missing backup DP in ships\\%s folder", ship))
      message =
          "Missing backup DP in a ships folder whose name is too long to show";
    return ShowFailure(kCaption, message);
  }
  const CompanionFiles companions(std::string(g_workDir) + "\\" +
                                  kGameShipsDir + "\\" + ship);
  do {
    const char* name = profiles.entry().name;
    std::string live, saved;
    if (!FormatPath(live, kCaption, "%s\\%s\\%s\\%s", g_workDir, kGameShipsDir,
                    ship, name) ||
        !FormatPath(saved, kCaption, "%s\\%s\\%s\\%s", g_workDir,
                    kBackupShipsDir, ship, name))
      return 1;
    if (PutBack(run, name, saved, live, companions) != 0) return 1;
  } while (profiles.Next());
  return 0;
}

int PutBackShips(Run& run) {
  FolderEnumeration ships("backups\\ships\\*.");
  if (!ships.found())
    return ShowFailure(kCaption, "Could not locate backup ships folder");
  bool anyShip = false;
  do {
    const char* name = ships.entry().name;
    if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) continue;
    anyShip = true;
    if (PutBackShip(run, name) != 0) return 1;
  } while (ships.Next());
  if (!anyShip)
    return ShowFailure(kCaption,
                       "Could not locate any backup ship sub-folders");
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
  int failed = PutBackObjects(run);
  if (failed == 0 && g_edition != kEditionCfs) failed = PutBackShips(run);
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
