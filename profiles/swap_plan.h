// The swap's plan: the mission read once, then for each backed-up profile in
// the walk's order whether the swap strips it and why. The swap carries it
// out; the command line's preview runs the same plan and writes nothing.
#pragma once

#include <string>

#include "install/install.h"
#include "install/profile_mode.h"
#include "platform/status.h"
#include "profiles/backup_tree.h"
#include "profiles/strip_decision.h"
#include "profiles/unit_table.h"

class SwapPlan {
 public:
  // Reads the mission's unit types for a mode that strips (Restore reads
  // nothing). Fails as the swap does when the mission is missing, cannot
  // be read or its path does not fit.
  platform::Status Begin(Install& install, ProfileMode mode);

  // What the swap does with `profile`, decided in the walk's order: the
  // sides a profile gives are stored for the later ones. `savedBytes`, when
  // the caller has read the backup copy, stands for it.
  StripDecision Decide(const BackedUpProfile& profile,
                       const std::string* savedBytes = nullptr);

  // A mode that strips, and a mission that lists no unit: nothing is
  // stripped.
  bool missionListsNoUnits() const {
    return StripsGuns(mode_) && table_.count() == 0;
  }

 private:
  Install* install_ = nullptr;
  ProfileMode mode_ = Restore;
  UnitTypeTable table_;
};
