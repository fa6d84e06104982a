// Putting the backed-up profiles back into the game, stripping the guns of
// one side's mission units on the way (or restoring them untouched).
#pragma once

#include "install/install.h"
#include "platform/status.h"

// What a run did beyond its result, for the front ends to tell the user.
struct SwapReport {
  // The swap modes: the mission listed no unit, so nothing was stripped.
  bool missionListsNoUnits = false;
};

// mode is a ProfileMode: AlliedFriendly, AxisFriendly or Restore. `report`,
// when given, says what the run did.
platform::Status SwapProfiles(Install& install, int mode,
                              SwapReport* report = nullptr);
