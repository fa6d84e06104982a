// What a live profile is now next to its backup copy: what status counts and
// preview marks, read from the files alone.
#pragma once

#include <string>
#include <vector>

#include "install/install.h"
#include "profiles/backup_tree.h"

namespace cli {

enum class LiveState {
  kAsBackedUp,  // the backup copy's bytes
  kStripped,    // the backup copy with its gun stations stripped
  kChanged,     // anything else: a game update or a mod since the backup
  kMissing,     // no file to read there (missing, a folder, unreadable)
  kUnknown,     // the backup copy cannot be read
};

struct LiveProfile {
  LiveState state = LiveState::kUnknown;
  // For kMissing and kUnknown: why, in a few words.
  std::string why;
  // The backup copy is one no backup makes (DamagedCopy): a swap or
  // restore stops at it.
  bool damagedCopy = false;
};

// Reads the live profile and its backup copy; writes nothing.
LiveProfile LookAtLiveProfile(platform::Disk& disk,
                              const BackedUpProfile& profile);

// The files under the work folder's "changed" folder, where a swap or
// restore keeps a live profile changed since the backup before it puts the
// backed-up one back: paths relative to the work folder
// ("changed\objects_dp\bunker (2).dp"), each folder's in NTFS order.
std::vector<std::string> KeptCopies(Install& install);

}  // namespace cli
