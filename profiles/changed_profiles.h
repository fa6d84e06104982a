// Live profiles changed since the backup (a mod, a game update, an edit):
// telling them, and keeping their bytes in the work folder's "changed"
// folder before a swap or restore puts the backup back over them.
#pragma once

#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "install/install.h"
#include "platform/disk.h"
#include "platform/status.h"
#include "profiles/backup_tree.h"

// The live profile as a swap finds it before it replaces it.
struct LiveProfile {
  // False when no regular file is there: nothing to keep.
  bool present = false;
  std::string bytes;
  // The stamp of the file read, all zero when none was: the commit checks
  // that the file is still this one before it replaces it.
  platform::FileStamp stamp;
};

// Reads the live profile of `profile`. One that is there but cannot be
// read is a failure, naming it and saying why: it may be a change that
// would be lost.
platform::Status ReadLiveProfile(Install& install,
                                 const BackedUpProfile& profile,
                                 LiveProfile& live);

// Whether `live` has changed since the backup whose copy is `saved`: it is
// neither the copy nor the copy as a swap strips it, the only two things a
// swap or restore leaves.
bool ChangedSinceBackup(std::string_view live, const std::string& saved);

// What the name of a file in a "changed" folder says: "bunker (3).dp" is
// numbered, the 3rd kept copy of "bunker.dp" (or, as the name stands, the
// first of a profile of that name). A name without " (<digits>)" before its
// last three characters is not numbered: the first kept copy of itself. A
// number too long for an int counts as the largest.
struct KeptCopyName {
  bool numbered = false;
  std::string profile;  // the name without its number, letter case kept
  int number = 1;
};
KeptCopyName ParseKeptName(const std::string& name);

// The work folder's "changed" folders as one run keeps profiles in them.
// Each folder is made and listed once, on its first kept profile, and the
// run adds what it keeps to what it listed: a run that keeps many profiles
// costs in proportion to them.
class KeptProfiles {
 public:
  explicit KeptProfiles(Install& install) : install_(install) {}
  KeptProfiles(const KeptProfiles&) = delete;
  KeptProfiles& operator=(const KeptProfiles&) = delete;

  // Keeps `bytes`, the changed live profile of `profile`, at its path in
  // the game folder under the work folder's "changed" folder
  // (changed\objects_dp\bunker.dp, changed\ships\kagero\kagero.dp), or,
  // when that name holds other bytes, under the first free "bunker (2).dp",
  // "bunker (3).dp", ... Writes nothing when a kept copy of the profile
  // holds these bytes already. Fails, naming the file or folder and saying
  // why, when the copy cannot be made; the profile must then not be
  // replaced.
  platform::Status Keep(const BackedUpProfile& profile, std::string_view bytes);

 private:
  struct Folder {
    std::string path;
    std::set<std::string> taken;  // every name listed or written, folded
    // The files that may be kept copies of a profile, by the profile's
    // folded file name: "BUNKER.DP" holds bunker.dp, bunker (2).dp, ...
    std::map<std::string, std::vector<std::string>> copies;
  };
  platform::Status Open(const BackedUpProfile& profile, Folder*& folder);
  static void Add(Folder& folder, const std::string& name);

  Install& install_;
  std::map<std::string, Folder> folders_;  // by the folded ship folder
};
