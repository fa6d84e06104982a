// The preview runs the swap's own checks and decision on the backup copies,
// in the swap's order, so it lists exactly what a swap started now strips.
// The decision stores sides in the table as it goes, as in a swap, which is
// why the order matters.
#include "cli/preview.h"

#include <cstdio>
#include <string>

#include "cli/work_folder.h"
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

}  // namespace

int RunPreview(int mode) {
  if (LookAtWorkFolder() != 0) return 1;
  if (!BackupComplete())
    return ShowFailure(kCaption, "Invalid backup of DP's, INI file not found");
  if (std::FILE* mission = platform::fopen(kMissionFile, "rt")) {
    platform::fclose(mission);
  } else {
    return ShowFailure(kCaption, "Unable to location multiplayer.mis file");
  }
  std::string missionPath;
  if (!FormatPath(missionPath, kCaption, "%s\\..\\multiplayer.mis", g_workDir))
    return 1;
  UnitTypeTable table;
  if (BuildUnitTypeTable(missionPath.c_str(), table) != 0) return 1;

  const BackupTreeVisitor show{
      {}, [&](const BackedUpProfile& profile) {
        StripDecision decision = DecideStrip(table, profile.fileName.c_str(),
                                             profile.savedPath.c_str(), mode);
        if (decision.strip)
          std::printf("%s\t%s\n", profile.GamePath().c_str(),
                      Reason(decision).c_str());
        return true;
      }};
  std::string failure;
  const WalkEnd end = WalkBackupTree(show, failure);
  std::fflush(stdout);
  if (end == WalkEnd::kFailed) return ShowFailure(kCaption, failure);
  return 0;
}

}  // namespace cli
