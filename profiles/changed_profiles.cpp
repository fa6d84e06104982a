// Keeping changed live profiles in the work folder's "changed" folder.
#include "profiles/changed_profiles.h"

#include <set>
#include <vector>

#include "install/layout.h"
#include "platform/name_matching.h"
#include "profiles/operation_support.h"
#include "profiles/strip_decision.h"

namespace {

using platform::Status;

constexpr const char* kCaption = "Error";

// The name of the `n`th kept copy of the profile file `fileName`:
// "bunker.dp", then "bunker (2).dp", "bunker (3).dp", ... Names come from a
// "*.dp" listing, so they end in ".dp" in some letter case.
std::string KeptName(const std::string& fileName, int n) {
  if (n == 1) return fileName;
  const std::size_t dot = fileName.size() - 3;
  return fileName.substr(0, dot) + " (" + std::to_string(n) + ")" +
         fileName.substr(dot);
}

// Whether `name` is one of the kept names of `fileName`, ignoring case.
bool IsKeptName(const std::string& name, const std::string& fileName) {
  const std::string folded = platform::FoldedName(name);
  const std::string file = platform::FoldedName(fileName);
  if (folded == file) return true;
  const std::size_t dot = file.size() - 3;
  const std::string head = file.substr(0, dot) + " (";
  const std::string tail = ")" + file.substr(dot);
  if (folded.size() <= head.size() + tail.size() || !folded.starts_with(head) ||
      !folded.ends_with(tail))
    return false;
  for (std::size_t i = head.size(); i < folded.size() - tail.size(); ++i)
    if (folded[i] < '0' || folded[i] > '9') return false;
  return true;
}

// The folders a kept copy of `profile` goes in, outermost first.
Status KeptFolders(Install& install, const BackedUpProfile& profile,
                   std::vector<std::string>& folders) {
  const char* w = install.workDir.c_str();
  folders.resize(2);
  if (Status s = FormatPath(folders[0], kCaption, "%s\\%s", w, kChangedDir);
      !s.ok())
    return s;
  if (profile.shipFolder.empty())
    return FormatPath(folders[1], kCaption, "%s\\%s", w, kChangedObjectsDir);
  if (Status s =
          FormatPath(folders[1], kCaption, "%s\\%s", w, kChangedShipsDir);
      !s.ok())
    return s;
  folders.emplace_back();
  return FormatPath(folders[2], kCaption, "%s\\%s\\%s", w, kChangedShipsDir,
                    profile.shipFolder.c_str());
}

}  // namespace

Status ReadLiveProfile(Install& install, const BackedUpProfile& profile,
                       LiveProfile& live) {
  live = {};
  Status read = install.disk.Read(profile.livePath, live.bytes);
  if (read.ok()) {
    live.present = true;
    return {};
  }
  live.bytes.clear();
  // A regular file that cannot be read; anything else (none, a folder, a
  // dangling link) holds nothing to keep.
  platform::FileStamp stamp;
  if (install.disk.Stamp(profile.livePath, stamp))
    return FileFailure(kCaption, "Could not read", profile.livePath,
                       read.text());
  return {};
}

bool ChangedSinceBackup(std::string_view live, const std::string& saved) {
  if (live == saved) return false;
  // A strip always leaves its line, so without it there is no need to
  // strip the copy to compare.
  if (live.find(kStrippedLine) == std::string_view::npos) return true;
  return live != StripGunstations(saved);
}

Status KeepChangedProfile(Install& install, const BackedUpProfile& profile,
                          std::string_view bytes) {
  platform::Disk& disk = install.disk;
  std::vector<std::string> folders;
  if (Status s = KeptFolders(install, profile, folders); !s.ok()) return s;
  for (const std::string& folder : folders) {
    if (Status s = disk.MakeFolder(folder); !s.ok())
      return FileFailure(kCaption, "Could not create", folder, s.text());
  }
  const std::string& folder = folders.back();

  // The names taken in the folder; a kept copy that holds these bytes
  // already keeps them.
  std::string pattern;
  if (Status s = FormatPath(pattern, kCaption, "%s\\*.dp", folder.c_str());
      !s.ok())
    return s;
  std::set<std::string> taken;
  for (const platform::Entry& entry : disk.List(pattern)) {
    taken.insert(platform::FoldedName(entry.name));
    if (entry.kind != platform::EntryKind::kFile ||
        !IsKeptName(entry.name, profile.fileName))
      continue;
    // One that cannot be read is taken, and holds other bytes for all we
    // know.
    std::string path, kept;
    if (FormatBounded(path, kMaxPath, "%s\\%s", folder.c_str(),
                      entry.name.c_str()) &&
        disk.Read(path, kept).ok() && kept == bytes)
      return {};
  }

  for (int n = 1;; ++n) {
    const std::string name = KeptName(profile.fileName, n);
    if (taken.count(platform::FoldedName(name))) continue;
    std::string path;
    if (Status s =
            FormatPath(path, kCaption, "%s\\%s", folder.c_str(), name.c_str());
        !s.ok())
      return s;
    if (Status s = disk.Replace(path, bytes); !s.ok())
      return FileFailure(kCaption, "Could not write", path, s.text());
    return {};
  }
}
