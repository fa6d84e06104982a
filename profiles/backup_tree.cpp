// Walking the backup tree in the swap's order, with the swap's messages for
// a tree that cannot be walked; showing them is the caller's business.
#include "profiles/backup_tree.h"

#include <vector>

#include "install/bounded_format.h"
#include "install/layout.h"
#include "profiles/operation_support.h"

namespace {

using platform::Entry;
using platform::Status;

constexpr const char* kCaption = "Error";

// "..\objects_dp" seen from the game folder.
const char* FromGameFolder(const char* place) { return place + 3; }

WalkEnd Failed(Status& failure, Status status) {
  failure = std::move(status);
  return WalkEnd::kFailed;
}

WalkEnd WalkObjects(Install& install, const BackupTreeVisitor& visitor,
                    Status& failure) {
  const char* w = install.workDir.c_str();
  const std::vector<Entry> objects =
      ProfileEntries(install.disk, install.Place(kBackupObjectsDir) + "\\*.dp");
  if (objects.empty())
    return Failed(
        failure,
        Status::Failure(platform::FailureKind::kNotFound,
                        "Could not locate backup object DP's", kCaption));
  if (visitor.enterFolder) visitor.enterFolder(install.Place(kGameObjectsDir));
  for (const Entry& entry : objects) {
    BackedUpProfile profile;
    profile.fileName = entry.name;
    if (Status s = FormatPath(profile.livePath, kCaption, "%s\\%s\\%s", w,
                              kGameObjectsDir, entry.name.c_str());
        !s.ok())
      return Failed(failure, s);
    if (Status s = FormatPath(profile.savedPath, kCaption, "%s\\%s\\%s", w,
                              kBackupObjectsDir, entry.name.c_str());
        !s.ok())
      return Failed(failure, s);
    if (!visitor.visit(profile)) return WalkEnd::kStopped;
  }
  return WalkEnd::kComplete;
}

WalkEnd WalkShip(Install& install, const std::string& ship,
                 const BackupTreeVisitor& visitor, Status& failure) {
  const char* w = install.workDir.c_str();
  std::string pattern;
  if (Status s = FormatPath(pattern, kCaption, "%s\\%s\\%s\\*.dp", w,
                            kBackupShipsDir, ship.c_str());
      !s.ok())
    return Failed(failure, s);
  const std::vector<Entry> profiles = ProfileEntries(install.disk, pattern);
  if (profiles.empty()) {
    return Failed(
        failure,
        BoundedFailure(
            platform::FailureKind::kNotFound, kCaption,
            {FormatText("Missing backup DP in ships\\%s folder", ship.c_str()),
             "Missing backup DP in a ships folder whose name is too long to "
             "show"}));
  }
  if (visitor.enterFolder)
    visitor.enterFolder(install.Place(kGameShipsDir) + "\\" + ship);
  for (const Entry& entry : profiles) {
    BackedUpProfile profile;
    profile.fileName = entry.name;
    profile.shipFolder = ship;
    if (Status s = FormatPath(profile.livePath, kCaption, "%s\\%s\\%s\\%s", w,
                              kGameShipsDir, ship.c_str(), entry.name.c_str());
        !s.ok())
      return Failed(failure, s);
    if (Status s =
            FormatPath(profile.savedPath, kCaption, "%s\\%s\\%s\\%s", w,
                       kBackupShipsDir, ship.c_str(), entry.name.c_str());
        !s.ok())
      return Failed(failure, s);
    if (!visitor.visit(profile)) return WalkEnd::kStopped;
  }
  return WalkEnd::kComplete;
}

WalkEnd WalkShips(Install& install, const BackupTreeVisitor& visitor,
                  Status& failure) {
  const std::vector<Entry> ships =
      install.disk.List(install.Place(kBackupShipsDir) + "\\*.");
  if (ships.empty())
    return Failed(
        failure,
        Status::Failure(platform::FailureKind::kNotFound,
                        "Could not locate backup ships folder", kCaption));
  bool anyShip = false;
  for (const Entry& entry : ships) {
    if (entry.name == "." || entry.name == "..") continue;
    anyShip = true;
    const WalkEnd end = WalkShip(install, entry.name, visitor, failure);
    if (end != WalkEnd::kComplete) return end;
  }
  if (!anyShip)
    return Failed(
        failure, Status::Failure(platform::FailureKind::kNotFound,
                                 "Could not locate any backup ship sub-folders",
                                 kCaption));
  return WalkEnd::kComplete;
}

}  // namespace

std::string BackedUpProfile::GamePath() const {
  if (shipFolder.empty())
    return std::string(FromGameFolder(kGameObjectsDir)) + "\\" + fileName;
  return std::string(FromGameFolder(kGameShipsDir)) + "\\" + shipFolder + "\\" +
         fileName;
}

WalkEnd WalkBackupTree(Install& install, const BackupTreeVisitor& visitor,
                       Status& failure) {
  WalkEnd end = WalkObjects(install, visitor, failure);
  if (end == WalkEnd::kComplete && install.edition != kEditionCfs)
    end = WalkShips(install, visitor, failure);
  return end;
}
