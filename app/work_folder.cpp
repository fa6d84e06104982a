// Which folder a start works in when none was named.
#include "app/work_folder.h"

#include "install/layout.h"

bool IsGameWorkFolder(platform::Disk& disk, const std::string& folder) {
  for (const char* executable : {kCfsExe, kCfs2Exe})
    if (disk.Exists(folder + "\\" + executable)) return true;
  return false;
}

std::string PickWorkFolder(platform::Disk& disk, const std::string& current,
                           const std::optional<std::string>& programFolder) {
  if (!current.empty() && IsGameWorkFolder(disk, current)) return current;
  if (programFolder && !programFolder->empty() &&
      IsGameWorkFolder(disk, *programFolder))
    return *programFolder;
  return current;
}
