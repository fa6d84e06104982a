// The modes and the side each strips.
#include "install/profile_mode.h"

std::optional<ProfileMode> ModeFromValue(int value) {
  switch (value) {
    case AlliedFriendly:
    case AxisFriendly:
    case Restore:
      return static_cast<ProfileMode>(value);
    default:
      return std::nullopt;
  }
}

bool StripsGuns(ProfileMode mode) {
  return mode == AlliedFriendly || mode == AxisFriendly;
}

bool StripsSide(ProfileMode mode, std::int32_t side) {
  // Sides of zero or below, such as -1 for none, are never stripped, and Restore strips nothing.
  if (!StripsGuns(mode) || side <= 0) return false;
  // Side 3 in AlliedFriendly gives 3 & 1 == 1 and is stripped; side 2 there gives 0 and keeps its
  // guns.
  const std::int32_t strippedParity = mode == AlliedFriendly ? 1 : 0;
  return (side & 1) == strippedParity;
}
