// Classifying the live profiles and listing the kept copies. A swap or
// restore leaves a live profile as its backup copy or as that copy stripped;
// anything else was put there by someone else.
#include "cli/live_profiles.h"

#include "install/layout.h"
#include "platform/display_path.h"
#include "profiles/backup.h"
#include "profiles/changed_profiles.h"

namespace cli {
namespace {

// Deeper than the kept copies go (changed\ships\<ship>\<profile>), and a
// stop for a folder that leads back into itself.
constexpr int kMaxDepth = 8;

std::string FirstLine(const std::string& text) {
  return text.substr(0, text.find('\n'));
}

void ListKept(platform::Disk& disk, const std::string& folder,
              const std::string& relative, int depth,
              std::vector<std::string>& kept) {
  for (const platform::Entry& entry : disk.List(folder + "\\*")) {
    if (entry.name == "." || entry.name == "..") continue;
    const std::string path = relative + "\\" + entry.name;
    if (entry.kind == platform::EntryKind::kFile)
      kept.push_back(platform::DisplayPath(path));
    else if (entry.kind == platform::EntryKind::kFolder && depth < kMaxDepth)
      ListKept(disk, folder + "\\" + entry.name, path, depth + 1, kept);
  }
}

}  // namespace

LiveProfile LookAtLiveProfile(platform::Disk& disk,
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

std::vector<std::string> KeptCopies(Install& install) {
  std::vector<std::string> kept;
  ListKept(install.disk, install.Place(kChangedDir), kChangedDir, 0, kept);
  return kept;
}

}  // namespace cli
