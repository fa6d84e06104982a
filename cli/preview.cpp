// The preview runs the swap's own checks and decision on the backup copies,
// in the swap's order, so it lists exactly what a swap started now strips.
// The decision stores sides in the table as it goes, as in a swap, which is
// why the order matters.
#include "cli/preview.h"

#include <cstdio>
#include <string>

#include "install/bounded_format.h"
#include "install/layout.h"
#include "profiles/backup_tree.h"
#include "profiles/operation_support.h"
#include "profiles/strip_decision.h"
#include "profiles/unit_table.h"

namespace cli {
namespace {

constexpr const char* kCaption = "Error";

std::string Reason(const StripDecision& decision) {
  std::string reason = FormatText("unit type \"%s\", side %d from ",
                                  decision.entryName.c_str(), decision.side);
  switch (decision.source) {
    case SideSource::Mission:
      return reason + "the mission";
    case SideSource::OwnProfile:
      return reason + "its own misc_data";
    case SideSource::EarlierProfile:
      return reason + "the misc_data of " + decision.sideGivenBy;
    case SideSource::NotLooked:
      break;
  }
  return reason + "nowhere";
}

int Fail(Install& install, const platform::Status& status) {
  install.messages.Failure(status);
  return 1;
}

}  // namespace

int RunPreview(Install& install, int mode) {
  if (!install.disk.CanRead(install.Place(kStateFile)))
    return Fail(install, platform::Status::Failure(
                             "Invalid backup of DP's, INI file not found"));
  if (!install.disk.CanRead(install.Place(kMissionFile)))
    return Fail(install, platform::Status::Failure(
                             "Unable to location multiplayer.mis file"));
  std::string missionPath;
  if (platform::Status s =
          FormatPath(missionPath, kCaption, "%s\\..\\multiplayer.mis",
                     install.workDir.c_str());
      !s.ok())
    return Fail(install, s);
  UnitTypeTable table;
  if (platform::Status s =
          BuildUnitTypeTable(install, missionPath.c_str(), table);
      !s.ok())
    return Fail(install, s);

  const BackupTreeVisitor show{
      {}, [&](const BackedUpProfile& profile) {
        StripDecision decision =
            DecideStrip(install.profiles, table, profile.fileName.c_str(),
                        profile.savedPath.c_str(), mode);
        if (decision.strip)
          std::printf("%s\t%s\n", profile.GamePath().c_str(),
                      Reason(decision).c_str());
        return true;
      }};
  platform::Status failure;
  const WalkEnd end = WalkBackupTree(install, show, failure);
  std::fflush(stdout);
  if (end == WalkEnd::kFailed) return Fail(install, failure);
  return 0;
}

}  // namespace cli
