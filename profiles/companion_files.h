// One listing of a live folder as a swap comes to it: the compiled
// companions (".cdp") of its profiles, and two profiles whose names differ
// only in letter case. The game rebuilds
// a companion from its profile, so every profile put back has its companion
// deleted; most have none. The folder is listed once instead of being
// searched once per profile.
#pragma once

#include <string>
#include <string_view>
#include <unordered_set>

#include "platform/disk.h"
#include "platform/status.h"

class ListingSnapshot;

class CompanionFiles {
 public:
  // Lists the ".cdp" and ".dp" files of `folder` (a game folder path, "\"
  // separated), or takes the listing `listings` kept.
  CompanionFiles(platform::Disk& disk, const std::string& folder,
                 const ListingSnapshot* listings = nullptr);

  // Whether the listing held `companion` (a bare file name), ignoring case
  // as Windows does.
  bool Listed(std::string_view companion) const;

  // The first two profiles of the folder whose names differ only in letter
  // case (bunker.dp and BUNKER.dp), as listed; empty when there are none.
  // The game sees only one of them.
  const std::string& firstTwin() const { return twins_[0]; }
  const std::string& secondTwin() const { return twins_[1]; }
  // The failure that stops a run before it writes, for the twins of the
  // folder `where` (from the game folder: objects_dp, ships\fletcher).
  platform::Status TwinsFailure(const char* caption,
                                const std::string& where) const;

 private:
  std::unordered_set<std::string> folded_;
  std::string twins_[2];
};
