// Where the window works when a menu starts it rather than the game's tolvex
// folder: the folder given with -C, the current folder, the game folder
// remembered from an earlier start, or one the player chooses. No toolkit.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace work_folder {

namespace fs = std::filesystem;

inline constexpr const char* kChooserTitle =
    "Choose your CFS or CFS2 game folder";
// The work folder's name inside the game folder.
inline constexpr const char* kWorkFolderName = "tolvex";
inline constexpr const char* kUsage =
    "Usage: tolvex [-C DIR]\n"
    "Opens the tolvex window on the game whose tolvex folder is DIR. Without\n"
    "-C: on the current folder when it is a game's tolvex folder, otherwise\n"
    "on the game folder chosen at an earlier start, or one it asks for.\n";

// Whether `folder` holds combatfs.exe or cfs2.exe, any letter case, as the
// game's start looks for them.
bool HoldsGame(const fs::path& folder);
// Whether `folder` is a game's work folder: the folder above it holds a game.
bool IsWorkFolder(const fs::path& folder);

// The file that keeps the chosen game folder: "tolvex/game-folder" in
// $XDG_CONFIG_HOME, or in ~/.config when that is unset, empty or relative.
// Empty when neither gives an absolute folder: then nothing is remembered.
fs::path MemoryFile(const char* xdgConfigHome, const char* home);
// The game folder the file names, if it names an absolute path.
std::optional<fs::path> ReadRememberedGameFolder(const fs::path& memoryFile);
// Replaces the file's content with `gameFolder` in one step. False, with
// the reason in `error`, when it could not.
bool RememberGameFolder(const fs::path& memoryFile, const fs::path& gameFolder,
                        std::string& error);

// The game folder's tolvex folder, found in any letter case or made. Empty,
// with the reason in `error`, when it could not be made.
fs::path EnsureWorkFolder(const fs::path& gameFolder, std::string& error);

// The player's answer to the games found on the machine.
struct GameOffer {
  enum class Answer { kChosen, kAnotherFolder, kCancel };
  Answer answer = Answer::kCancel;
  fs::path game;  // the game chosen, with kChosen
};

// What choosing needs from the player.
struct Player {
  // Offers the folder chooser, opened at `startIn` when that is not empty;
  // the folder chosen, or nothing when the player cancelled.
  std::function<std::optional<fs::path>(const fs::path& startIn)> chooseFolder;
  // Shows a message and returns once the player has read it.
  std::function<void(const std::string& text)> tell;
  // Offers the games found on the machine (one or more), the first
  // proposed. Unset: none is offered.
  std::function<GameOffer(const std::vector<fs::path>& games)> offerGames;
};

// The work folder of a start without -C in `current`: `current` itself when
// it is a work folder; otherwise that of the remembered game folder, or of
// one of `foundGames` the player takes, or of the one the player chooses
// (asked again until it holds a game), made if needed and remembered in
// `memoryFile` (unless empty). Nothing when the player cancelled or the
// work folder could not be made.
std::optional<fs::path> ChooseWorkFolder(
    const fs::path& current, const fs::path& memoryFile, const Player& player,
    const std::vector<fs::path>& foundGames = {});

// "Choose another game...": the games found, then the chooser, whatever
// the current folder and the remembered game; the game chosen is remembered.
// Nothing when the player cancelled.
std::optional<fs::path> ChooseAnotherGame(
    const fs::path& memoryFile, const Player& player,
    const std::vector<fs::path>& foundGames = {});

}  // namespace work_folder
