// Putting the backed-up profiles back into the game, stripping the guns of
// one side's mission units on the way (or restoring them untouched).
#pragma once

// mode is a ProfileMode: AlliedFriendly, AxisFriendly or Restore.
// 0 on success; 1 after the failure has been shown.
int SwapProfiles(int mode);
