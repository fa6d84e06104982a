// Removing the temporary files of a killed run, folder by folder.
#include "profiles/leftover_cleanup.h"

#include <string>
#include <vector>

#include "install/bounded_format.h"
#include "install/layout.h"

namespace {

// Both backends name their temporaries so; the pattern matches nothing the
// game or the program keeps.
constexpr const char* kTemporaryPattern = "~tolvex-*.tmp";
constexpr const char* kWritingMarkName = "~tolvex-w.tmp";

// The temporaries in `folder`, by name.
std::vector<std::string> TemporariesIn(platform::Disk& disk,
                                       const std::string& folder) {
  std::string pattern;
  if (!FormatBounded(pattern, kMaxPath, "%s\\%s", folder.c_str(),
                     kTemporaryPattern))
    return {};
  std::vector<std::string> leftovers;
  for (const platform::Entry& entry : disk.List(pattern))
    if (entry.kind != platform::EntryKind::kFolder)
      leftovers.push_back(entry.name);
  return leftovers;
}

void RemoveTemporaries(platform::Disk& disk, const std::string& folder,
                       const std::vector<std::string>& names) {
  for (const auto& name : names) {
    std::string path;
    if (FormatBounded(path, kMaxPath, "%s\\%s", folder.c_str(), name.c_str()))
      (void)disk.Remove(path);
  }
}

void RemoveTemporariesIn(platform::Disk& disk, const std::string& folder) {
  RemoveTemporaries(disk, folder, TemporariesIn(disk, folder));
}

// The folder and each of its sub-folders that the program can name ("*.":
// names without a dot, as the ship enumerations see them).
void RemoveTemporariesUnder(platform::Disk& disk, const std::string& folder) {
  RemoveTemporariesIn(disk, folder);
  std::string pattern;
  if (!FormatBounded(pattern, kMaxPath, "%s\\*.", folder.c_str())) return;
  for (const platform::Entry& entry : disk.List(pattern))
    if (entry.name != "." && entry.name != ".." &&
        entry.kind == platform::EntryKind::kFolder)
      RemoveTemporariesIn(disk, folder + "\\" + entry.name);
}

}  // namespace

bool RemoveLeftoverTemporaries(Install& install) {
  platform::Disk& disk = install.disk;
  const std::string& work = install.workDir;
  const std::vector<std::string> inWork = TemporariesIn(disk, work);
  if (inWork.empty()) return false;
  RemoveTemporariesIn(disk, install.Place(kBackupDir));
  RemoveTemporariesIn(disk, install.Place(kBackupObjectsDir));
  RemoveTemporariesUnder(disk, install.Place(kBackupShipsDir));
  RemoveTemporariesIn(disk, install.Place(kChangedDir));
  RemoveTemporariesIn(disk, install.Place(kChangedObjectsDir));
  RemoveTemporariesUnder(disk, install.Place(kChangedShipsDir));
  RemoveTemporariesIn(disk, install.Place(kGameObjectsDir));
  RemoveTemporariesUnder(disk, install.Place(kGameShipsDir));
  // Last, the mark among them: a start killed before this point sweeps
  // again.
  RemoveTemporaries(disk, work, inWork);
  return true;
}

WritingMark::WritingMark(Install& install) : disk_(install.disk) {
  std::string path;
  if (!install.Path(path, "Error", kWritingMarkName).ok()) return;
  if (!disk_.Replace(path, {}).ok()) return;
  path_ = std::move(path);
}

WritingMark::~WritingMark() {
  if (path_.empty()) return;
  // Should the mark not go (memory), it stays, and the next start only
  // sweeps once more.
  try {
    (void)disk_.Remove(path_);
  } catch (...) {
  }
}
