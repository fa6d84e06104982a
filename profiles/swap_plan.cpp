// Reading the mission for a swap, and deciding profile by profile.
#include "profiles/swap_plan.h"

#include "install/layout.h"
#include "profiles/operation_support.h"

namespace {
// Caption of every failure returned from this file, whether from the readability check below or
// passed on from Path and BuildUnitTypeTable.
constexpr const char* kCaption = "Error";
}  // namespace

// Needs to run before Decide, which dereferences install_ (null until then). Calling it again
// starts over on a fresh table.
platform::Status SwapPlan::Begin(Install& install, ProfileMode mode) {
  install_ = &install;
  mode_ = mode;
  // BuildUnitTypeTable expects an empty table. Without this reset, a second Begin would append the
  // mission's entries after the first run's.
  table_ = UnitTypeTable();
  // A mode that strips nothing returns success with the table empty. missionListsNoUnits still
  // reads false, because it checks StripsGuns first.
  if (!StripsGuns(mode)) return {};
  if (!install.disk.CanRead(install.Place(kMissionFile)))
    return platform::Status::Failure(platform::FailureKind::kNotFound,
                                     "Unable to location multiplayer.mis file",
                                     kCaption);
  std::string missionPath;
  if (platform::Status s = install.Path(missionPath, kCaption, kMissionFile);
      !s.ok())
    return s;
  return BuildUnitTypeTable(install, missionPath.c_str(), table_);
}

StripDecision SwapPlan::Decide(const BackedUpProfile& profile,
                               const std::string* savedBytes) {
  // Every call shares table_, so a side stored while deciding one profile is seen by the profiles
  // decided after it. The decision therefore depends on call order.
  return DecideStrip(install_->profiles, table_, profile.fileName.c_str(),
                     profile.savedPath.c_str(), mode_, savedBytes);
}
