// The modes a swap runs in, as the state file's LAST_SAVE records them, and
// the one rule that says which side's guns a mode strips.
#pragma once

#include <cstdint>
#include <optional>

enum ProfileMode : int {
  AlliedFriendly = 1,
  AxisFriendly = 2,
  Restore = 4,
};

// The mode a recorded value names; none for any other value (0 is what the
// state file holds before the first swap).
std::optional<ProfileMode> ModeFromValue(int value);

// Whether `mode` strips guns at all: the two sides do, Restore does not.
bool StripsGuns(ProfileMode mode);

// Whether a swap in `mode` strips the guns of a unit on `side` (the
// allegiance the mission or the profile gives, -1 for none): a positive
// side odd in AlliedFriendly, even in AxisFriendly; nothing in Restore.
bool StripsSide(ProfileMode mode, std::int32_t side);
