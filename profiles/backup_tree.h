// The backed-up profiles in the order a swap puts them back: the object
// profiles, then for CFS2 each ship folder's. The swap walks the tree to put
// them back; the command line's preview and status walk it to look at them.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "install/install.h"
#include "platform/status.h"

class ListingSnapshot;

struct BackedUpProfile {
  std::string fileName;    // as the backup enumeration delivered it
  std::string shipFolder;  // empty for an object profile
  std::string savedPath;   // the copy in the backup tree
  std::string livePath;    // the game's profile that a swap overwrites
  // The live profile relative to the game folder, with backslashes:
  // objects_dp\bunker.dp, ships\yamato\yamato.dp.
  std::string GamePath() const;
};

// A game place of install/layout.h ("..\\objects_dp") seen from the game
// folder ("objects_dp").
const char* FromGameFolder(const char* place);

struct BackupTreeVisitor {
  // Before the profiles of each live folder ("<work>\..\objects_dp", then
  // "<work>\..\ships\<ship>"); may be empty.
  std::function<void(const std::string& liveFolder)> enterFolder;
  // Each profile in turn; false stops the walk (the visitor has said why).
  std::function<bool(const BackedUpProfile&)> visit;
};

enum class WalkEnd { kComplete, kStopped, kFailed };

// Walks the backup tree of the install's work folder, for its edition.
// Only regular files are backed-up profiles: a folder or a device named
// like one is passed over.
// kFailed when the tree cannot be walked on at some point, after visiting
// the profiles before it: `failure` then holds the message a swap shows.
WalkEnd WalkBackupTree(Install& install, const BackupTreeVisitor& visitor,
                       platform::Status& failure);

// The backed-up ship folders, holding copies, whose game folder is gone (a
// ship removed from the game), in the backup tree's order: swap and restore
// leave them out, a re-backup forgets them. None for CFS.
std::vector<std::string> ShipFoldersGone(Install& install);

// The files a walk reads, in its order, each backup copy before its live
// profile, from the listings `listings` kept of the backup tree: for the
// disk to read ahead (see Disk::WillRead). The ship folders `leftOut` are
// passed over.
std::vector<std::string> FilesTheWalkReads(
    Install& install, const ListingSnapshot& listings,
    const std::vector<std::string>& leftOut);
