// Whether one backed-up profile loses its gun stations in a swap, and why,
// and the stripped bytes: shared by the swap and the command line's preview
// and status, so that they can never disagree with it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "install/profile_mode.h"
#include "platform/profile_files.h"
#include "profiles/unit_table.h"

enum class SideSource {
  NotLooked,       // restore mode, or no table entry matched
  Mission,         // the matched entry's side, as the mission gave it
  EarlierProfile,  // stored in the entry by an earlier profile of this run
  OwnProfile,      // read now from the saved copy's "misc_data"; stored
};

struct StripDecision {
  bool strip = false;
  // The first table entry whose name begins with the profile's base name,
  // or UnitTypeTable::kNone.
  std::ptrdiff_t entry = UnitTypeTable::kNone;
  std::string entryName;
  std::int32_t side = -1;  // the side the decision used; -1 none
  SideSource source = SideSource::NotLooked;
  std::string sideGivenBy;  // for EarlierProfile: the profile that gave it
};

// Decides for the profile file `fileName` (as the backup enumeration gave
// it, "bunker.dp") whose saved copy is at `savedCopyPath`, in `mode`. When
// the matched entry has no side, the copy's own "misc_data" "allegiance" is
// read and stored in the entry, so it decides for the later profiles that
// match the same entry in this run. Strips as StripsSide says for the side.
// In restore mode nothing is looked at.
// `savedCopyBytes`, when the caller has read the copy already, stands for
// the file: it is not read a second time, which could fail (and read as no
// side) where the first read succeeded.
StripDecision DecideStrip(platform::ProfileFiles& profiles,
                          UnitTypeTable& table, const char* fileName,
                          const char* savedCopyPath, ProfileMode mode,
                          const std::string* savedCopyBytes = nullptr);

// The bytes a swap writes for a profile it strips: `profile` with every line
// of its "gunstations" section replaced by ";deleted by TOLVEX" (the section
// added when missing), every other byte kept.
std::string StripGunstations(std::string profile);

// Whether `profile` is one tolvex stripped, whatever else was done to it
// since: its "gunstations" section (the first of that name) holds the line
// ";deleted by TOLVEX" and nothing else but blank lines (and that line
// again). Such a profile has lost its guns, so it is never taken as an
// original.
bool StrippedByTolvex(std::string_view profile);
