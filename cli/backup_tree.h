// The backed-up profiles in the order a swap puts them back (objects, then
// for CFS2 each ship folder), for the commands that only look at them.
#pragma once

#include <functional>
#include <string>

namespace cli {

struct BackedUpProfile {
  std::string fileName;    // as the backup enumeration delivered it
  std::string shipFolder;  // empty for an object profile
  std::string savedPath;   // the copy in the backup tree
  std::string livePath;    // the game's profile that a swap overwrites
  // The live profile relative to the game folder, with backslashes:
  // objects_dp\bunker.dp, ships\yamato\yamato.dp.
  std::string GamePath() const;
};

// Visits every backed-up profile of the current work folder (g_workDir,
// g_edition) in the swap's order. Returns an empty text when the whole tree
// was walked, or the message a swap would fail with at that point, after
// visiting the profiles before it.
std::string WalkBackupTree(
    const std::function<void(const BackedUpProfile&)>& visit);

}  // namespace cli
