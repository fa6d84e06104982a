// Choosing the window's work folder. Every file-system question is asked
// here, with std::filesystem; the player is asked through Player only.
#include "ui/fltk/work_folder_choice.h"

#include <cerrno>
#include <cstdio>
#include <string_view>
#include <system_error>

namespace work_folder {
namespace {

constexpr const char* kMemoryFileName = "game-folder";
constexpr std::string_view kGamePrograms[] = {"combatfs.exe", "cfs2.exe"};

// Names as Windows compares them: ASCII letters folded, other bytes as is.
std::string Folded(std::string_view name) {
  std::string folded(name);
  for (char& c : folded) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return folded;
}

// The entry of `folder` whose name folds to `folded`, if `accept` takes it.
template <typename Accept>
std::optional<fs::path> FindFolded(const fs::path& folder,
                                   std::string_view folded, Accept accept) {
  std::error_code error;
  fs::directory_iterator entries(folder, error);
  if (error) return std::nullopt;
  for (; entries != fs::directory_iterator(); entries.increment(error)) {
    if (error) return std::nullopt;
    const fs::directory_entry& entry = *entries;
    if (Folded(entry.path().filename().string()) == folded && accept(entry))
      return entry.path();
  }
  return std::nullopt;
}

std::string ErrnoText(int number) {
  return std::generic_category().message(number);
}

// An absolute path without "." and ".." steps or a final separator.
fs::path Tidy(const fs::path& folder) {
  std::error_code error;
  fs::path tidy = fs::absolute(folder, error);
  if (error) tidy = folder;
  tidy = tidy.lexically_normal();
  if (!tidy.has_filename() && tidy != tidy.root_path())
    tidy = tidy.parent_path();
  return tidy;
}

// The nearest folder at or above `folder` that still exists, to open the
// chooser near a game that has moved.
fs::path NearestExisting(fs::path folder) {
  std::error_code error;
  while (!folder.empty() && !fs::is_directory(folder, error)) {
    fs::path parent = folder.parent_path();
    if (parent == folder) return {};
    folder = parent;
  }
  return folder;
}

std::string NoLongerAGame(const fs::path& folder) {
  return "The game folder chosen at an earlier start,\n" + folder.string() +
         "\nno longer holds CFS or CFS2 (combatfs.exe or cfs2.exe).\n"
         "Choose your game folder again.";
}

std::string NotAGame(const fs::path& folder) {
  return folder.string() +
         "\nholds neither combatfs.exe nor cfs2.exe.\n"
         "Choose the folder of CFS or CFS2, where the game's program is.";
}

}  // namespace

bool HoldsGame(const fs::path& folder) {
  if (folder.empty()) return false;
  for (std::string_view program : kGamePrograms) {
    // Any kind of entry, as the game's start accepts it.
    if (FindFolded(folder, program,
                   [](const fs::directory_entry&) { return true; }))
      return true;
  }
  return false;
}

bool IsWorkFolder(const fs::path& folder) {
  return !folder.empty() && HoldsGame(folder / "..");
}

fs::path MemoryFile(const char* xdgConfigHome, const char* home) {
  if (xdgConfigHome != nullptr && fs::path(xdgConfigHome).is_absolute())
    return fs::path(xdgConfigHome) / "tolvex" / kMemoryFileName;
  if (home != nullptr && fs::path(home).is_absolute())
    return fs::path(home) / ".config" / "tolvex" / kMemoryFileName;
  return {};
}

std::optional<fs::path> ReadRememberedGameFolder(const fs::path& memoryFile) {
  if (memoryFile.empty()) return std::nullopt;
  std::FILE* file = std::fopen(memoryFile.c_str(), "rb");
  if (file == nullptr) return std::nullopt;
  std::string line;
  for (int c; (c = std::fgetc(file)) != EOF && c != '\n';) {
    line.push_back(static_cast<char>(c));
  }
  std::fclose(file);
  if (!line.empty() && line.back() == '\r') line.pop_back();
  fs::path folder(line);
  if (!folder.is_absolute()) return std::nullopt;
  return folder;
}

bool RememberGameFolder(const fs::path& memoryFile, const fs::path& gameFolder,
                        std::string& error) {
  const std::string text = gameFolder.string();
  if (text.find_first_of("\r\n") != std::string::npos) {
    error = "the folder's name holds a line break";
    return false;
  }
  std::error_code made;
  fs::create_directories(memoryFile.parent_path(), made);
  if (made) {
    error = made.message();
    return false;
  }
  // Written beside and renamed over, so that a start never reads half a
  // name.
  fs::path fresh = memoryFile;
  fresh += ".new";
  std::FILE* file = std::fopen(fresh.c_str(), "wb");
  if (file == nullptr) {
    error = ErrnoText(errno);
    return false;
  }
  bool written = std::fputs((text + "\n").c_str(), file) >= 0;
  int writeErrno = errno;
  if (std::fclose(file) != 0 && written) {
    written = false;
    writeErrno = errno;
  }
  std::error_code renamed;
  if (written) fs::rename(fresh, memoryFile, renamed);
  if (!written || renamed) {
    error = written ? renamed.message() : ErrnoText(writeErrno);
    std::error_code ignored;
    fs::remove(fresh, ignored);
    return false;
  }
  return true;
}

fs::path EnsureWorkFolder(const fs::path& gameFolder, std::string& error) {
  if (std::optional<fs::path> found = FindFolded(
          gameFolder, kWorkFolderName, [](const fs::directory_entry& entry) {
            std::error_code ignored;
            return entry.is_directory(ignored);
          })) {
    return *found;
  }
  fs::path work = gameFolder / kWorkFolderName;
  std::error_code made;
  fs::create_directory(work, made);
  if (made) {
    error = made.message();
    return {};
  }
  return work;
}

namespace {

// Asks for a game, the games found first, then the chooser (opened at
// `startIn`) until a game is chosen; makes its tolvex folder and remembers
// it unless it is `remembered`. `game` is the game when it is known already.
std::optional<fs::path> AskForGame(std::optional<fs::path> game,
                                   fs::path startIn,
                                   const std::optional<fs::path>& remembered,
                                   const fs::path& memoryFile,
                                   const Player& player,
                                   const std::vector<fs::path>& foundGames) {
  // The games found on the machine first: most players pick one of them.
  std::vector<fs::path> offered;
  for (const fs::path& found : foundGames)
    if (HoldsGame(found)) offered.push_back(found);
  if (!game && !offered.empty() && player.offerGames) {
    const GameOffer offer = player.offerGames(offered);
    switch (offer.answer) {
      case GameOffer::Answer::kCancel:
        return std::nullopt;
      case GameOffer::Answer::kChosen:
        if (HoldsGame(offer.game)) game = Tidy(offer.game);
        break;
      case GameOffer::Answer::kAnotherFolder:
        break;
    }
  }
  while (!game) {
    std::optional<fs::path> chosen = player.chooseFolder(startIn);
    if (!chosen) return std::nullopt;
    fs::path folder = Tidy(*chosen);
    if (HoldsGame(folder)) {
      game = folder;
    } else if (IsWorkFolder(folder)) {
      // A folder inside the game, its tolvex folder most likely.
      game = folder.parent_path();
    } else {
      player.tell(NotAGame(folder));
      startIn = NearestExisting(folder);
    }
  }

  std::string error;
  fs::path work = EnsureWorkFolder(*game, error);
  if (work.empty()) {
    player.tell("Could not make the folder\n" +
                (*game / kWorkFolderName).string() + "\n" + error);
    return std::nullopt;
  }
  if (!memoryFile.empty() && game != remembered &&
      !RememberGameFolder(memoryFile, *game, error)) {
    player.tell("tolvex works on " + game->string() +
                " now, but could not remember it for the next start in\n" +
                memoryFile.string() + "\n" + error);
  }
  return work;
}

}  // namespace

std::optional<fs::path> ChooseWorkFolder(
    const fs::path& current, const fs::path& memoryFile, const Player& player,
    const std::vector<fs::path>& foundGames) {
  if (IsWorkFolder(current)) return current;

  std::optional<fs::path> remembered = ReadRememberedGameFolder(memoryFile);
  std::optional<fs::path> game;
  fs::path startIn;
  if (remembered) {
    if (HoldsGame(*remembered)) {
      game = remembered;
    } else {
      player.tell(NoLongerAGame(*remembered));
      startIn = NearestExisting(*remembered);
    }
  }
  return AskForGame(game, startIn, remembered, memoryFile, player, foundGames);
}

std::optional<fs::path> ChooseAnotherGame(
    const fs::path& memoryFile, const Player& player,
    const std::vector<fs::path>& foundGames) {
  return AskForGame(std::nullopt, {}, ReadRememberedGameFolder(memoryFile),
                    memoryFile, player, foundGames);
}

}  // namespace work_folder
