// The preview runs the swap's own plan (SwapPlan) on the backup copies, in
// the swap's order, so it lists exactly what a swap started now strips.
// The decision stores sides in the table as it goes, as in a swap, which is
// why the order matters.
#include "cli/preview.h"

#include <cstdio>
#include <string>
#include <vector>

#include "cli/json.h"
#include "cli/live_profiles.h"
#include "install/bounded_format.h"
#include "install/layout.h"
#include "platform/display_path.h"
#include "profiles/backup_tree.h"
#include "profiles/live_state.h"
#include "profiles/operation_support.h"
#include "profiles/strip_decision.h"
#include "profiles/swap_plan.h"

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

const char* SourceKey(SideSource source) {
  switch (source) {
    case SideSource::Mission:
      return "mission";
    case SideSource::OwnProfile:
      return "own_misc_data";
    case SideSource::EarlierProfile:
      return "earlier_profile";
    case SideSource::NotLooked:
      break;
  }
  return "none";
}

// A profile changed since the backup is replaced by the swap like any other;
// the line says so, as the swap keeps a copy of it first.
constexpr const char* kChangedMark =
    "(changed since the backup: the swap keeps a copy in the changed folder)";

int Fail(Install& install, const platform::Status& status) {
  install.messages.Failure(status);
  return 1;
}

}  // namespace

int RunPreview(Install& install, ProfileMode mode, bool json) {
  if (!install.disk.CanRead(install.Place(kStateFile)))
    return Fail(install,
                platform::Status::Failure(
                    platform::FailureKind::kNotFound,
                    "No backup yet (no tolvex.ini in the work folder), so "
                    "nothing to preview: make one with tolvex-cli backup, or "
                    "start tolvex",
                    kCaption));
  SwapPlan plan;
  if (platform::Status s = plan.Begin(install, mode); !s.ok())
    return Fail(install, s);

  std::vector<std::string> jsonProfiles;
  const BackupTreeVisitor show{
      {}, [&](const BackedUpProfile& profile) {
        const StripDecision decision = plan.Decide(profile);
        if (!decision.strip) return true;
        const bool changed = LookAtLiveProfile(install.disk, profile).state ==
                             LiveState::kChanged;
        if (json) {
          JsonObject line;
          line.String("path", platform::DisplayPath(profile.GamePath()))
              .String("unit_type", decision.entryName)
              .Int("side", decision.side)
              .String("side_from", SourceKey(decision.source))
              .StringOrNull("side_given_by", decision.sideGivenBy)
              .Bool("changed", changed);
          jsonProfiles.push_back(line.text());
        } else {
          std::printf("%s\t%s%s%s\n",
                      platform::DisplayPath(profile.GamePath()).c_str(),
                      Reason(decision).c_str(), changed ? "\t" : "",
                      changed ? kChangedMark : "");
        }
        return true;
      }};
  platform::Status failure;
  const WalkEnd end = WalkBackupTree(install, show, failure);
  std::fflush(stdout);
  if (end == WalkEnd::kFailed) return Fail(install, failure);
  if (json) {
    JsonObject report;
    report.Bool("ok", true)
        .String("command", "preview")
        .String("side", mode == AlliedFriendly ? "allied" : "axis")
        .Value("profiles", JsonArray(jsonProfiles))
        .Value("errors", "[]");
    std::printf("%s\n", report.text().c_str());
    std::fflush(stdout);
  }
  return 0;
}

}  // namespace cli
