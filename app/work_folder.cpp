// Which folder a start works in when none was named, and which folders are
// none.
#include "app/work_folder.h"

#include <filesystem>

#include "app/texts.h"
#include "install/bounded_format.h"
#include "install/layout.h"
#include "platform/name_matching.h"

namespace {

// The game's executables as seen from the game folder itself.
constexpr const char* kExecutables[] = {"combatfs.exe", "cfs2.exe"};
// The game's data folders, as FoldedName folds them.
constexpr const char* kDataFolders[] = {"OBJECTS_DP", "SHIPS"};

}  // namespace

// True when the folder directly holds either executable layout names as kCfsExe or kCfs2Exe.
bool IsGameWorkFolder(platform::Disk& disk, const std::string& folder) {
  for (const char* executable : {kCfsExe, kCfs2Exe})
    if (disk.Exists(folder + "\\" + executable)) return true;
  return false;
}

bool IsGameFolder(platform::Disk& disk, const std::string& folder) {
  for (const char* executable : kExecutables)
    if (disk.Exists(folder + "\\" + executable)) return true;
  return false;
}

std::string WorkFolderOf(platform::Disk& disk, const std::string& folder) {
  // A folder that already passes as a work folder is kept even if it also looks like a game
  // folder. Only a plain game folder gets its tolvex folder: "/g" holding cfs2.exe gives
  // "/g/tolvex".
  if (!IsGameWorkFolder(disk, folder) && IsGameFolder(disk, folder))
    return (std::filesystem::path(folder) / "tolvex").string();
  return folder;
}

std::string GameFolderOf(const std::string& folder) {
  // "/g/tolvex" gives "/g".
  return std::filesystem::path(folder).parent_path().string();
}

std::optional<std::string> GameOfDataFolder(platform::Disk& disk,
                                            const std::string& folder) {
  std::filesystem::path place(folder);
  // Walks up one folder per turn, starting with the named folder itself, and stops at the root,
  // whose parent is empty or itself. For "/g/SHIPS/fletcher", "fletcher" is no data name, then
  // "SHIPS" is one and "/g" holds the game, so "/g" is returned.
  for (;;) {
    const std::filesystem::path above = place.parent_path();
    if (above.empty() || above == place) return std::nullopt;
    const std::string name = platform::FoldedName(place.filename().string());
    for (const char* data : kDataFolders)
      if (name == data && IsGameFolder(disk, above.string()))
        return above.string();
    place = above;
  }
}

std::string DataFolderRefusal(const std::string& folder,
                              const std::string& game) {
  const std::string work = (std::filesystem::path(game) / "tolvex").string();
  return FormatText(app_text::kDataFolderRefusalFormat, folder.c_str(),
                    work.c_str(), game.c_str());
}

std::string PickWorkFolder(platform::Disk& disk, const std::string& current,
                           const std::optional<std::string>& programFolder) {
  // Preference order: the current folder as a work folder, then the current folder as a game
  // folder (its tolvex folder), then the program's folder as a work folder; otherwise the current
  // folder is returned unchanged.
  if (!current.empty() && IsGameWorkFolder(disk, current)) return current;
  if (!current.empty() && IsGameFolder(disk, current))
    return WorkFolderOf(disk, current);
  if (programFolder && !programFolder->empty() &&
      IsGameWorkFolder(disk, *programFolder))
    return *programFolder;
  return current;
}

void MakeGameWorkFolder(platform::Disk& disk, const std::string& folder) {
  // Only a missing folder whose parent holds the game is made; MakeFolder's result is not checked.
  if (!disk.Exists(folder) && IsGameFolder(disk, GameFolderOf(folder)))
    (void)disk.MakeFolder(folder);
}

std::string StartWorkFolder(platform::Disk& disk, const std::string& folder,
                            std::string& error) {
  std::error_code failure;
  // canonical fails on a folder that does not exist; the error then names the folder and the
  // reason, and an empty string is returned.
  const std::filesystem::path resolved =
      std::filesystem::canonical(folder, failure);
  if (failure) {
    error = "Cannot work in " + folder + "\n" + failure.message();
    return {};
  }
  const std::string work = WorkFolderOf(disk, resolved.string());
  MakeGameWorkFolder(disk, work);
  return work;
}
