// What a live profile is now next to its backup copy, read from the files
// alone: what status counts, preview marks and the start compares.
#pragma once

#include <string>

#include "platform/disk.h"
#include "profiles/backup_tree.h"

enum class LiveState {
  kAsBackedUp,  // the backup copy's bytes
  kStripped,    // the backup copy with its gun stations stripped
  kChanged,     // anything else: a game update or a mod since the backup
  kMissing,     // no file to read there (missing, a folder, unreadable)
  kUnknown,     // the backup copy cannot be read
};

struct LiveProfileLook {
  LiveState state = LiveState::kUnknown;
  // For kMissing and kUnknown: why, in a few words.
  std::string why;
  // The backup copy is one no backup makes (DamagedCopy): a swap or
  // restore stops at it.
  bool damagedCopy = false;
};

// Reads the live profile and its backup copy; writes nothing.
LiveProfileLook LookAtLiveProfile(platform::Disk& disk,
                                  const BackedUpProfile& profile);
