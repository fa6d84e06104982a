// Putting the backed-up profiles back into the game, stripping the guns of
// one side's mission units on the way (or restoring them untouched).
#pragma once

#include "install/install.h"
#include "platform/status.h"

// mode is a ProfileMode: AlliedFriendly, AxisFriendly or Restore.
platform::Status SwapProfiles(Install& install, int mode);
