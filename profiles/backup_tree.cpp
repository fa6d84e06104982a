// Walking the backup tree in the swap's order, with the swap's messages for
// a tree that cannot be walked; showing them is the caller's business.
#include "profiles/backup_tree.h"

#include <algorithm>
#include <vector>

#include "install/bounded_format.h"
#include "install/layout.h"
#include "profiles/listing_snapshot.h"
#include "profiles/operation_support.h"

namespace {

using platform::Entry;
using platform::Status;

// The one caption every failure of the walk carries, so the messages a swap shows from here all
// share one title.
constexpr const char* kCaption = "Error";

// Stores `status` in the caller's `failure` and yields kFailed, so each failing step can end the
// walk in a single return.
WalkEnd Failed(Status& failure, Status status) {
  failure = std::move(status);
  return WalkEnd::kFailed;
}

// Pairs each listed "*.dp" entry of the backup objects folder with the live file of the same name
// in the game's objects folder. An empty listing fails before enterFolder is called or any profile
// is visited.
WalkEnd WalkObjects(Install& install, const BackupTreeVisitor& visitor,
                    Status& failure) {
  const std::vector<Entry> objects =
      ProfileEntries(install.disk, install.Place(kBackupObjectsDir) + "\\*.dp");
  if (objects.empty())
    return Failed(
        failure,
        Status::Failure(platform::FailureKind::kNotFound,
                        "Could not locate backup object DP's", kCaption));
  // enterFolder is optional and is called once per folder, before that folder's first profile.
  if (visitor.enterFolder) visitor.enterFolder(install.Place(kGameObjectsDir));
  for (const Entry& entry : objects) {
    BackedUpProfile profile;
    profile.fileName = entry.name;
    if (Status s = install.Path(profile.livePath, kCaption, kGameObjectsDir,
                                {entry.name});
        !s.ok())
      return Failed(failure, s);
    if (Status s = install.Path(profile.savedPath, kCaption, kBackupObjectsDir,
                                {entry.name});
        !s.ok())
      return Failed(failure, s);
    // A visitor returning false ends the walk as kStopped and leaves `failure` untouched; the
    // visitor has given its own reason.
    if (!visitor.visit(profile)) return WalkEnd::kStopped;
  }
  return WalkEnd::kComplete;
}

// "<work>\\..\\ships\\<ship>".
std::string LiveShipFolder(Install& install, const std::string& ship) {
  return install.Place(kGameShipsDir) + "\\" + ship;
}

// Walks one backup ship folder's copies against "<work>\..\ships\<ship>". The listing pattern is
// formed through install.Path, so a path it cannot form ends the walk as kFailed instead of
// listing the wrong folder.
WalkEnd WalkShip(Install& install, const Entry& folder,
                 const BackupTreeVisitor& visitor, Status& failure) {
  const std::string& ship = folder.name;
  std::string pattern;
  if (Status s =
          install.Path(pattern, kCaption, kBackupShipsDir, {ship, "*.dp"});
      !s.ok())
    return Failed(failure, s);
  const std::vector<Entry> profiles = ProfileEntries(install.disk, pattern);
  const std::string liveFolder = LiveShipFolder(install, ship);
  // A re-backup forgets the copies of a ship whose game folder is gone, and
  // leaves its backup folder empty.
  if (profiles.empty() && folder.kind == platform::EntryKind::kFolder &&
      !install.disk.Exists(liveFolder))
    return WalkEnd::kComplete;
  // Reached for an empty listing when the entry is not a folder, or when the live ship folder
  // still exists. The second message stands in for a ship name too long to show in the first.
  if (profiles.empty()) {
    return Failed(
        failure,
        BoundedFailure(
            platform::FailureKind::kNotFound, kCaption,
            {FormatText("Missing backup DP in ships\\%s folder", ship.c_str()),
             "Missing backup DP in a ships folder whose name is too long to "
             "show"}));
  }
  if (visitor.enterFolder) visitor.enterFolder(liveFolder);
  for (const Entry& entry : profiles) {
    BackedUpProfile profile;
    profile.fileName = entry.name;
    profile.shipFolder = ship;
    if (Status s = install.Path(profile.livePath, kCaption, kGameShipsDir,
                                {ship, entry.name});
        !s.ok())
      return Failed(failure, s);
    if (Status s = install.Path(profile.savedPath, kCaption, kBackupShipsDir,
                                {ship, entry.name});
        !s.ok())
      return Failed(failure, s);
    // Each profile carries its ship folder, so GamePath and later steps can tell it from an object
    // profile.
    if (!visitor.visit(profile)) return WalkEnd::kStopped;
  }
  return WalkEnd::kComplete;
}

// The "*." pattern lists names without a dot, the ship folders. They are walked in listing order,
// and the walk stops at the first ship that does not complete.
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
    const WalkEnd end = WalkShip(install, entry, visitor, failure);
    if (end != WalkEnd::kComplete) return end;
  }
  // A listing that held only "." and ".." counts as no ship folders, the same as an empty one.
  if (!anyShip)
    return Failed(
        failure, Status::Failure(platform::FailureKind::kNotFound,
                                 "Could not locate any backup ship sub-folders",
                                 kCaption));
  return WalkEnd::kComplete;
}

}  // namespace

// Drops the three-character "..\\" prefix of a game place: "..\\ships" gives "ships". The place
// must start with that prefix.
const char* FromGameFolder(const char* place) { return place + 3; }

std::string BackedUpProfile::GamePath() const {
  if (shipFolder.empty())
    return std::string(FromGameFolder(kGameObjectsDir)) + "\\" + fileName;
  return std::string(FromGameFolder(kGameShipsDir)) + "\\" + shipFolder + "\\" +
         fileName;
}

// Ship folders are walked only after every object profile completed, and never for the CFS
// edition.
WalkEnd WalkBackupTree(Install& install, const BackupTreeVisitor& visitor,
                       Status& failure) {
  WalkEnd end = WalkObjects(install, visitor, failure);
  if (end == WalkEnd::kComplete && install.edition != kEditionCfs)
    end = WalkShips(install, visitor, failure);
  return end;
}

// Keeps a backup ship entry only if it is a real folder, its live folder is gone, and its "*.dp"
// listing holds at least one copy. A pattern install.Path cannot form passes the folder over
// silently.
std::vector<std::string> ShipFoldersGone(Install& install) {
  std::vector<std::string> gone;
  if (install.edition == kEditionCfs) return gone;
  for (const Entry& entry :
       install.disk.List(install.Place(kBackupShipsDir) + "\\*.")) {
    if (entry.kind != platform::EntryKind::kFolder || entry.name == "." ||
        entry.name == ".." ||
        install.disk.Exists(LiveShipFolder(install, entry.name)))
      continue;
    std::string pattern;
    if (install.Path(pattern, kCaption, kBackupShipsDir, {entry.name, "*.dp"})
            .ok() &&
        !ProfileEntries(install.disk, pattern).empty())
      gone.push_back(entry.name);
  }
  return gone;
}

// Reads only the kept listings, never the disk, and pushes each backup copy just before its live
// path, the order the walk opens them.
std::vector<std::string> FilesTheWalkReads(
    Install& install, const ListingSnapshot& listings,
    const std::vector<std::string>& leftOut) {
  std::vector<std::string> files;
  auto add = [&](const std::string& backup, const std::string& live) {
    for (const Entry& entry :
         ProfileEntries(listings.List(backup + "\\*.dp"))) {
      files.push_back(backup + "\\" + entry.name);
      files.push_back(live + "\\" + entry.name);
    }
  };
  add(install.Place(kBackupObjectsDir), install.Place(kGameObjectsDir));
  // CFS stops after the object profiles, as WalkBackupTree does.
  if (install.edition == kEditionCfs) return files;
  const std::string backupShips = install.Place(kBackupShipsDir);
  for (const Entry& ship : listings.List(backupShips + "\\*.")) {
    if (ship.name == "." || ship.name == ".." ||
        std::find(leftOut.begin(), leftOut.end(), ship.name) != leftOut.end())
      continue;
    add(backupShips + "\\" + ship.name, LiveShipFolder(install, ship.name));
  }
  return files;
}
