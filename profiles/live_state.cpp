// Classifying a live profile. A swap or restore leaves it as its backup copy
// or as that copy stripped; anything else was put there by someone else.
#include "profiles/live_state.h"

#include "profiles/backup.h"
#include "profiles/changed_profiles.h"

namespace {

std::string FirstLine(const std::string& text) {
  return text.substr(0, text.find('\n'));
}

}  // namespace

LiveProfileLook LookAtLiveProfile(platform::Disk& disk,
                                  const BackedUpProfile& profile) {
  std::string saved, live;
  if (platform::Status s = disk.Read(profile.savedPath, saved); !s.ok())
    return {LiveState::kUnknown,
            "backup copy unreadable: " + FirstLine(s.text())};
  const bool damaged = DamagedCopy(saved);
  if (platform::Status s = disk.Read(profile.livePath, live); !s.ok()) {
    if (!disk.Exists(profile.livePath))
      return {LiveState::kMissing, "missing", damaged};
    return {LiveState::kMissing, "unreadable: " + FirstLine(s.text()), damaged};
  }
  if (live == saved) return {LiveState::kAsBackedUp, {}, damaged};
  if (!ChangedSinceBackup(live, saved))
    return {LiveState::kStripped, {}, damaged};
  return {LiveState::kChanged, {}, damaged};
}
