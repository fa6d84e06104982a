// Clearing away what a killed run left: the temporary files ("~tolvex-*.tmp")
// that stood beside the files it was replacing when it stopped.
#pragma once

#include <string>

#include "install/install.h"

// Removes every "~tolvex-*.tmp" from the folders the program writes: the
// work folder, the backup tree, the kept changed profiles ("changed") and
// the game's object and ship folders. Run
// it once at start, before the backup, under the install's lock (see
// LockInstall): no other run of the program is writing then, and the
// leftovers of a run killed mid-write go. A run can
// only have left temporaries elsewhere when it left one in the work folder
// (its WritingMark at least), so a start that finds none there reads no
// other folder. Silent: a leftover that stays is harmless, since no
// wildcard the program or the game enumerates matches its name. True when
// it found a killed run's leftovers: that run stopped part way.
bool RemoveLeftoverTemporaries(Install& install);

// A mark in the work folder, itself named like a temporary, for as long as
// an operation may write temporaries in other folders: a run killed
// meanwhile leaves it, and the next start sweeps every folder. Where the
// mark cannot be made (a path too long for it is too long for any of those
// folders' files), the operation goes on without it.
class WritingMark {
 public:
  explicit WritingMark(Install& install);
  ~WritingMark();
  WritingMark(const WritingMark&) = delete;
  WritingMark& operator=(const WritingMark&) = delete;

 private:
  platform::Disk& disk_;
  std::string path_;  // empty when no mark was made
};
