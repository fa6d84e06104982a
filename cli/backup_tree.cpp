// Walks the backup tree as the swap walks it, with the swap's messages for a
// tree it cannot walk, but shows nothing: the caller decides whether a
// broken tree is an error (preview) or a finding (status).
#include "cli/backup_tree.h"

#include <cstring>

#include "layout/bounded_format.h"
#include "layout/layout.h"
#include "profiles/operation_support.h"

namespace cli {
namespace {

// "..\objects_dp" seen from the game folder.
const char* FromGameFolder(const char* place) { return place + 3; }

// The text returned whenever a built path does not fit within kMaxPath.
std::string PathTooLong() { return "Path too long (over 259 characters)"; }

// Visits each .dp in the backup's objects folder. Its live path is built under kGameObjectsDir and
// its saved path under kBackupObjectsDir, both from g_workDir. A path that does not fit stops the
// walk after the profiles already visited.
std::string WalkObjects(
    const std::function<void(const BackedUpProfile&)>& visit) {
  FolderEnumeration objects("backups\\objects_dp\\*.dp");
  if (!objects.found()) return "Could not locate backup object DP's";
  do {
    BackedUpProfile profile;
    profile.fileName = objects.entry().name;
    if (!FormatBounded(profile.livePath, kMaxPath, "%s\\%s\\%s", g_workDir,
                       kGameObjectsDir, objects.entry().name) ||
        !FormatBounded(profile.savedPath, kMaxPath, "%s\\%s\\%s", g_workDir,
                       kBackupObjectsDir, objects.entry().name))
      return PathTooLong();
    visit(profile);
  } while (objects.Next());
  return {};
}

// Walks one ship folder of the backup. A folder with no .dp in it is a failure naming the ship, as
// the swap reports it.
std::string WalkShip(const char* ship,
                     const std::function<void(const BackedUpProfile&)>& visit) {
  std::string pattern;
  if (!FormatBounded(pattern, kMaxPath, "%s\\%s\\%s\\*.dp", g_workDir,
                     kBackupShipsDir, ship))
    return PathTooLong();
  FolderEnumeration profiles(pattern.c_str());
  if (!profiles.found())
    return FormatText("Missing backup DP in ships\\%s folder", ship);
  do {
    BackedUpProfile profile;
    profile.fileName = profiles.entry().name;
    profile.shipFolder = ship;
    if (!FormatBounded(profile.livePath, kMaxPath, "%s\\%s\\%s\\%s", g_workDir,
                       kGameShipsDir, ship, profiles.entry().name) ||
        !FormatBounded(profile.savedPath, kMaxPath, "%s\\%s\\%s\\%s", g_workDir,
                       kBackupShipsDir, ship, profiles.entry().name))
      return PathTooLong();
    visit(profile);
  } while (profiles.Next());
  return {};
}

// Walks each ship subfolder in enumeration order, and the first failing ship ends the walk. A
// ships folder holding only . and .. fails as having no subfolders.
std::string WalkShips(
    const std::function<void(const BackedUpProfile&)>& visit) {
  FolderEnumeration ships("backups\\ships\\*.");
  if (!ships.found()) return "Could not locate backup ships folder";
  bool anyShip = false;
  do {
    const char* name = ships.entry().name;
    // A continue in a do-while goes on to the condition, so Next still advances past . and ..
    // entries.
    if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) continue;
    anyShip = true;
    std::string failure = WalkShip(name, visit);
    if (!failure.empty()) return failure;
  } while (ships.Next());
  if (!anyShip) return "Could not locate any backup ship sub-folders";
  return {};
}

}  // namespace

// Drops the three characters of the "..\" prefix from the layout's place, giving
// objects_dp\bunker.dp for an object and ships\yamato\yamato.dp for a ship.
std::string BackedUpProfile::GamePath() const {
  if (shipFolder.empty())
    return std::string(FromGameFolder(kGameObjectsDir)) + "\\" + fileName;
  return std::string(FromGameFolder(kGameShipsDir)) + "\\" + shipFolder + "\\" +
         fileName;
}

std::string WalkBackupTree(
    const std::function<void(const BackedUpProfile&)>& visit) {
  std::string failure = WalkObjects(visit);
  // Ships are walked only when the objects were walked whole and the edition is not CFS, so an
  // objects failure is the one returned.
  if (failure.empty() && g_edition != kEditionCfs) failure = WalkShips(visit);
  return failure;
}

}  // namespace cli
