// The comparison of the live profiles with the recorded mode. A swap or
// restore writes the state file after its last rename, so a run that
// stopped between them leaves the two apart; so does a profile put back by
// hand.
#include "profiles/recorded_mode.h"

#include "install/bounded_format.h"
#include "install/layout.h"
#include "platform/name_matching.h"

namespace {

std::string Plural(std::size_t count, const char* one, const char* many) {
  return FormatText("%zu %s", count, count == 1 ? one : many);
}

}  // namespace

RecordedModeCheck::RecordedModeCheck(Install& install,
                                     const std::string& stateFile)
    : install_(install),
      stateFile_(stateFile),
      lastSave_(install.profiles.GetPrivateProfileIntA(
          kMainSection, kLastSaveKey, 0, stateFile.c_str())),
      leftOut_(ShipFoldersGone(install)),
      leftOutSet_(leftOut_.begin(), leftOut_.end()) {}

bool RecordedModeCheck::LeftOut(const BackedUpProfile& profile) const {
  return !profile.shipFolder.empty() &&
         leftOutSet_.count(profile.shipFolder) != 0;
}

bool RecordedModeCheck::Recorded(const BackedUpProfile& profile,
                                 const std::string& name) {
  // Keys compare ignoring case, so one key stands for every profile of
  // that name.
  char value[64];
  if (install_.profiles.GetPrivateProfileStringA(
          kStrippedSection, profile.fileName.c_str(), "", value, sizeof value,
          stateFile_.c_str()) == 0)
    return false;
  if (recordedNames_.insert(name).second) recorded_.push_back(profile.fileName);
  return true;
}

void RecordedModeCheck::Count(const std::string& name, LiveState state) {
  if (state == LiveState::kAsBackedUp) backedUpNames_.insert(name);
  if (state == LiveState::kStripped) {
    ++strippedCount_;
    strippedNames_.insert(name);
  }
}

LiveProfileLook RecordedModeCheck::Look(const BackedUpProfile& profile) {
  const std::string name = platform::FoldedName(profile.fileName);
  Recorded(profile, name);
  LiveProfileLook look = LookAtLiveProfile(install_.disk, profile);
  Count(name, look.state);
  return look;
}

void RecordedModeCheck::Compare(const BackedUpProfile& profile) {
  const std::string name = platform::FoldedName(profile.fileName);
  if (!Recorded(profile, name)) {
    std::string live;
    // A live profile that cannot be read counts for nothing either.
    if (!install_.disk.Read(profile.livePath, live).ok() ||
        live.find(kStrippedLine) == std::string::npos)
      return;
  }
  Count(name, LookAtLiveProfile(install_.disk, profile).state);
}

std::string RecordedModeCheck::Difference() const {
  const bool swapMode =
      lastSave_ == AlliedFriendly || lastSave_ == AxisFriendly;
  bool agree = strippedNames_.empty();
  if (swapMode) {
    agree = true;
    for (const std::string& name : strippedNames_)
      agree = agree && recordedNames_.count(name) != 0;
    for (const std::string& name : backedUpNames_)
      agree = agree && recordedNames_.count(name) == 0;
  }
  if (agree) return {};

  const std::string now =
      Plural(strippedCount_, "profile is stripped", "profiles are stripped");
  if (!swapMode)
    return now + ", but tolvex.ini records " +
           (lastSave_ == Restore ? "a restore" : "no swap");
  const char* side = lastSave_ == AlliedFriendly ? "Allied" : "Axis";
  if (recordedNames_.empty())
    return FormatText(
        "%s, but tolvex.ini records an %s swap that stripped none", now.c_str(),
        side);
  if (strippedCount_ == 0)
    return FormatText(
        "No profile is stripped, but tolvex.ini records an %s swap that "
        "stripped %zu",
        side, recordedNames_.size());
  return FormatText("%s, not the %zu that tolvex.ini records for its %s swap",
                    now.c_str(), recordedNames_.size(), side);
}

std::string FindRecordedModeDifference(Install& install) {
  std::string stateFile;
  if (!install.Path(stateFile, "Error", kStateFile).ok() ||
      !install.disk.CanRead(stateFile))
    return {};
  RecordedModeCheck check(install, stateFile);
  const auto compare = [&check](const BackedUpProfile& profile) {
    if (!check.LeftOut(profile)) check.Compare(profile);
    return true;
  };
  // A tree that cannot be walked whole is compared as far as it goes, as
  // status does; the swap that meets the fault says what it is.
  platform::Status failure;
  WalkBackupTree(install, {{}, compare}, failure);
  return check.Difference();
}
