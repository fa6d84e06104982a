// Keeping changed live profiles in the work folder's "changed" folder.
#include "profiles/changed_profiles.h"

#include <algorithm>
#include <climits>
#include <map>
#include <set>
#include <utility>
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

// The folded file name of the profile whose kept copy `folded` (a folded
// name) may be, besides its own: "BUNKER (2).DP" may keep "BUNKER.DP".
// Empty when the name is not numbered.
std::string NumberedFrom(const std::string& folded) {
  KeptCopyName parsed = ParseKeptName(folded);
  return parsed.numbered ? std::move(parsed.profile) : std::string();
}

// The folders a kept copy of `profile` goes in, outermost first.
Status KeptFolders(Install& install, const BackedUpProfile& profile,
                   std::vector<std::string>& folders) {
  folders.resize(2);
  if (Status s = install.Path(folders[0], kCaption, kChangedDir); !s.ok())
    return s;
  if (profile.shipFolder.empty())
    return install.Path(folders[1], kCaption, kChangedObjectsDir);
  if (Status s = install.Path(folders[1], kCaption, kChangedShipsDir); !s.ok())
    return s;
  folders.emplace_back();
  return install.Path(folders[2], kCaption, kChangedShipsDir,
                      {profile.shipFolder});
}

}  // namespace

KeptCopyName ParseKeptName(const std::string& name) {
  KeptCopyName parsed{false, name, 1};
  if (name.size() < 3) return parsed;
  const std::size_t ext = name.size() - 3;
  if (ext < 4 || name[ext - 1] != ')') return parsed;
  std::size_t open = ext - 1;
  while (open > 0 && name[open - 1] >= '0' && name[open - 1] <= '9') --open;
  if (open == ext - 1 || open < 2 || name[open - 1] != '(' ||
      name[open - 2] != ' ')
    return parsed;
  parsed.numbered = true;
  parsed.profile = name.substr(0, open - 2) + name.substr(ext);
  long long number = 0;
  for (std::size_t i = open; i < ext - 1; ++i)
    number = std::min<long long>(number * 10 + (name[i] - '0'), INT_MAX);
  parsed.number = static_cast<int>(number);
  return parsed;
}

Status ReadLiveProfile(Install& install, const BackedUpProfile& profile,
                       LiveProfile& live) {
  live = {};
  Status read = install.disk.Read(profile.livePath, live.bytes, &live.stamp);
  if (read.ok()) {
    live.present = true;
    return {};
  }
  live.bytes.clear();
  live.stamp = {};
  // A regular file that cannot be read; anything else (none, a folder, a
  // dangling link) holds nothing to keep.
  platform::FileStamp stamp;
  if (install.disk.Stamp(profile.livePath, stamp))
    return FileFailure(kCaption, "Could not read", profile.livePath, read);
  return {};
}

bool ChangedSinceBackup(std::string_view live, const std::string& saved) {
  if (live == saved) return false;
  // A strip always leaves its line, so without it there is no need to
  // strip the copy to compare.
  if (live.find(kStrippedLine) == std::string_view::npos) return true;
  return live != StripGunstations(saved);
}

void KeptProfiles::Add(Folder& folder, const std::string& name) {
  const std::string folded = platform::FoldedName(name);
  folder.taken.insert(folded);
  folder.copies[folded].push_back(name);
  if (std::string from = NumberedFrom(folded); !from.empty())
    folder.copies[from].push_back(name);
}

Status KeptProfiles::Open(const BackedUpProfile& profile, Folder*& folder) {
  const std::string key = platform::FoldedName(profile.shipFolder);
  if (auto it = folders_.find(key); it != folders_.end()) {
    folder = &it->second;
    return {};
  }
  std::vector<std::string> paths;
  if (Status s = KeptFolders(install_, profile, paths); !s.ok()) return s;
  for (const std::string& path : paths) {
    if (Status s = install_.disk.MakeFolder(path); !s.ok())
      return FileFailure(kCaption, "Could not create", path, s);
  }
  std::string pattern;
  if (Status s =
          FormatPath(pattern, kCaption, "%s\\*.dp", paths.back().c_str());
      !s.ok())
    return s;
  Folder listed;
  listed.path = paths.back();
  for (const platform::Entry& entry : install_.disk.List(pattern)) {
    if (entry.kind == platform::EntryKind::kFile) {
      Add(listed, entry.name);
    } else {
      listed.taken.insert(platform::FoldedName(entry.name));
    }
  }
  folder = &folders_.emplace(key, std::move(listed)).first->second;
  return {};
}

Status KeptProfiles::Keep(const BackedUpProfile& profile,
                          std::string_view bytes) {
  Folder* folder = nullptr;
  if (Status s = Open(profile, folder); !s.ok()) return s;

  // A kept copy that holds these bytes already keeps them; one that cannot
  // be read holds other bytes for all we know.
  auto copies = folder->copies.find(platform::FoldedName(profile.fileName));
  if (copies != folder->copies.end()) {
    for (const std::string& name : copies->second) {
      std::string path, kept;
      if (FormatBounded(path, kMaxPath, "%s\\%s", folder->path.c_str(),
                        name.c_str()) &&
          install_.disk.Read(path, kept).ok() && kept == bytes)
        return {};
    }
  }

  for (int n = 1;; ++n) {
    const std::string name = KeptName(profile.fileName, n);
    if (folder->taken.count(platform::FoldedName(name))) continue;
    std::string path;
    if (Status s = FormatPath(path, kCaption, "%s\\%s", folder->path.c_str(),
                              name.c_str());
        !s.ok())
      return s;
    // In a batch, on the device before the profile is replaced.
    const platform::StagedAhead ahead(install_.disk);
    if (Status s = install_.disk.Replace(path, bytes); !s.ok())
      return FileFailure(kCaption, "Could not write", path, s);
    Add(*folder, name);
    return {};
  }
}
