// Walking the backup tree in the swap's order, with the swap's messages for
// a tree that cannot be walked; showing them is the caller's business.
#include "profiles/backup_tree.h"

#include <cstring>

#include "install/bounded_format.h"
#include "install/layout.h"
#include "profiles/operation_support.h"

namespace {

// "..\objects_dp" seen from the game folder.
const char* FromGameFolder(const char* place) { return place + 3; }

WalkEnd WalkObjects(const BackupTreeVisitor& visitor, std::string& failure) {
  FolderEnumeration objects("backups\\objects_dp\\*.dp");
  if (!objects.found()) {
    failure = "Could not locate backup object DP's";
    return WalkEnd::kFailed;
  }
  if (visitor.enterFolder)
    visitor.enterFolder(std::string(g_workDir) + "\\" + kGameObjectsDir);
  do {
    BackedUpProfile profile;
    profile.fileName = objects.entry().name;
    if (!ComposePath(profile.livePath, failure, "%s\\%s\\%s", g_workDir,
                     kGameObjectsDir, objects.entry().name) ||
        !ComposePath(profile.savedPath, failure, "%s\\%s\\%s", g_workDir,
                     kBackupObjectsDir, objects.entry().name))
      return WalkEnd::kFailed;
    if (!visitor.visit(profile)) return WalkEnd::kStopped;
  } while (objects.Next());
  return WalkEnd::kComplete;
}

WalkEnd WalkShip(const char* ship, const BackupTreeVisitor& visitor,
                 std::string& failure) {
  std::string pattern;
  if (!ComposePath(pattern, failure, "%s\\%s\\%s\\*.dp", g_workDir,
                   kBackupShipsDir, ship))
    return WalkEnd::kFailed;
  FolderEnumeration profiles(pattern.c_str());
  if (!profiles.found()) {
    if (!FormatBounded(failure, kMaxMessage,
                       "Missing backup DP in ships\\%s folder", ship))
      failure =
          "Missing backup DP in a ships folder whose name is too long to show";
    return WalkEnd::kFailed;
  }
  if (visitor.enterFolder)
    visitor.enterFolder(std::string(g_workDir) + "\\" + kGameShipsDir + "\\" +
                        ship);
  do {
    BackedUpProfile profile;
    profile.fileName = profiles.entry().name;
    profile.shipFolder = ship;
    if (!ComposePath(profile.livePath, failure, "%s\\%s\\%s\\%s", g_workDir,
                     kGameShipsDir, ship, profiles.entry().name) ||
        !ComposePath(profile.savedPath, failure, "%s\\%s\\%s\\%s", g_workDir,
                     kBackupShipsDir, ship, profiles.entry().name))
      return WalkEnd::kFailed;
    if (!visitor.visit(profile)) return WalkEnd::kStopped;
  } while (profiles.Next());
  return WalkEnd::kComplete;
}

WalkEnd WalkShips(const BackupTreeVisitor& visitor, std::string& failure) {
  FolderEnumeration ships("backups\\ships\\*.");
  if (!ships.found()) {
    failure = "Could not locate backup ships folder";
    return WalkEnd::kFailed;
  }
  bool anyShip = false;
  do {
    const char* name = ships.entry().name;
    if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) continue;
    anyShip = true;
    const WalkEnd end = WalkShip(name, visitor, failure);
    if (end != WalkEnd::kComplete) return end;
  } while (ships.Next());
  if (!anyShip) {
    failure = "Could not locate any backup ship sub-folders";
    return WalkEnd::kFailed;
  }
  return WalkEnd::kComplete;
}

}  // namespace

std::string BackedUpProfile::GamePath() const {
  if (shipFolder.empty())
    return std::string(FromGameFolder(kGameObjectsDir)) + "\\" + fileName;
  return std::string(FromGameFolder(kGameShipsDir)) + "\\" + shipFolder + "\\" +
         fileName;
}

WalkEnd WalkBackupTree(const BackupTreeVisitor& visitor, std::string& failure) {
  WalkEnd end = WalkObjects(visitor, failure);
  if (end == WalkEnd::kComplete && g_edition != kEditionCfs)
    end = WalkShips(visitor, failure);
  return end;
}
