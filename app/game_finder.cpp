// Finding the games below the usual Wine prefixes, quickly: only folders
// are followed, a few levels deep, and the prefix's own system folder is
// left out.
#include "app/game_finder.h"

#include <algorithm>
#include <cstdlib>
#include <string_view>

#include "platform/name_matching.h"

namespace {

// drive_c\Program Files\Microsoft Games\CFS2 is three folders deep; a
// launcher's folder of its own may add one.
constexpr int kDepth = 4;
// A folder with more entries than this is no game's parent (a system or a
// data folder): it is not looked into, so that a search stays quick.
constexpr std::size_t kMaxEntries = 4000;

bool Same(std::string_view a, std::string_view b) {
  return platform::FoldedName(a) == platform::FoldedName(b);
}

// A folder below the one listed: not "." or "..".
bool IsSubfolder(const platform::Entry& entry) {
  return entry.kind == platform::EntryKind::kFolder && entry.name != "." &&
         entry.name != "..";
}

std::vector<platform::Entry> Folders(platform::Disk& disk,
                                     const std::string& folder) {
  std::vector<platform::Entry> folders;
  for (platform::Entry& entry : disk.List(folder + "/*"))
    if (IsSubfolder(entry)) folders.push_back(std::move(entry));
  return folders;
}

// One listing per folder: the game's executable among its files, the
// folders to look into.
void Search(platform::Disk& disk, const std::string& folder, int depth,
            std::vector<std::string>& games) {
  const std::vector<platform::Entry> entries = disk.List(folder + "/*");
  const bool holdsGame =
      std::any_of(entries.begin(), entries.end(), [](const auto& entry) {
        return entry.kind == platform::EntryKind::kFile &&
               (Same(entry.name, "cfs2.exe") ||
                Same(entry.name, "combatfs.exe"));
      });
  if (holdsGame && std::find(games.begin(), games.end(), folder) == games.end())
    games.push_back(folder);
  if (depth == 0 || entries.size() > kMaxEntries) return;
  for (const platform::Entry& entry : entries) {
    if (!IsSubfolder(entry)) continue;
    if (depth == kDepth && Same(entry.name, "windows")) continue;
    Search(disk, folder + "/" + entry.name, depth - 1, games);
  }
}

}  // namespace

std::vector<std::string> UsualGameRoots(const char* winePrefix,
                                        const char* home) {
  std::vector<std::string> roots;
  if (winePrefix != nullptr && *winePrefix == '/') roots.push_back(winePrefix);
  if (home != nullptr && *home == '/') {
    const std::string h = home;
    for (const char* below :
         {"/.wine", "/Games", "/.local/share/lutris/prefixes",
          "/.local/share/bottles/bottles",
          "/.var/app/com.usebottles.bottles/data/bottles/bottles",
          "/.PlayOnLinux/wineprefix", "/.steam/steam/steamapps/compatdata",
          "/.local/share/Steam/steamapps/compatdata"})
      roots.push_back(h + below);
  }
  return roots;
}

std::vector<std::string> FindGames(platform::Disk& disk,
                                   const std::vector<std::string>& roots) {
  std::vector<std::string> games;
  for (const std::string& root : roots) {
    // The root is a prefix, or a folder of prefixes (each perhaps with
    // Steam's "pfx" between it and its drive_c).
    std::vector<std::string> prefixes{root};
    for (const platform::Entry& entry : Folders(disk, root)) {
      prefixes.push_back(root + "/" + entry.name);
      prefixes.push_back(root + "/" + entry.name + "/pfx");
    }
    for (const std::string& prefix : prefixes)
      for (const platform::Entry& entry : Folders(disk, prefix))
        if (Same(entry.name, "drive_c"))
          Search(disk, prefix + "/" + entry.name, kDepth, games);
  }
  return games;
}

std::vector<std::string> FindGamesOnThisMachine(platform::Disk& disk) {
  return FindGames(
      disk, UsualGameRoots(std::getenv("WINEPREFIX"), std::getenv("HOME")));
}
