// Which folder a start works in when none was named: the current folder or,
// when a shortcut started the program elsewhere, the program's own folder.
#pragma once

#include <optional>
#include <string>

#include "platform/disk.h"

// Whether `folder` is a game's work folder: the folder above it holds the
// game's executable (combatfs.exe or cfs2.exe, any letter case).
bool IsGameWorkFolder(platform::Disk& disk, const std::string& folder);

// Whether `folder` is a game folder itself: it holds the game's executable.
bool IsGameFolder(platform::Disk& disk, const std::string& folder);

// The work folder for a folder the player named or started in: a game
// folder's "tolvex" folder (which may not exist yet), any other folder
// itself.
std::string WorkFolderOf(platform::Disk& disk, const std::string& folder);

// The folder above `folder` (where a work folder's game is).
std::string GameFolderOf(const std::string& folder);

// The game folder whose data `folder` is part of: its objects_dp or ships
// folder (any letter case), or a folder below them. None for any other
// folder. Such a folder is never a work folder: tolvex would write its
// backup into the game's own data.
std::optional<std::string> GameOfDataFolder(platform::Disk& disk,
                                            const std::string& folder);

// The refusal of a work folder in the game's data (`game`, from
// GameOfDataFolder): what it is and where to work instead.
std::string DataFolderRefusal(const std::string& folder,
                              const std::string& game);

// `current` when it is a game's work folder, or its tolvex folder when it
// is a game folder (a shortcut that starts in the game folder, as -C naming
// it); otherwise `programFolder` when that is a game's work folder (a
// shortcut whose "Start in" names another folder, or a start from another
// folder by the program's full path); otherwise `current`, whose start then
// says what it could not find.
std::string PickWorkFolder(platform::Disk& disk, const std::string& current,
                           const std::optional<std::string>& programFolder);

// Makes the work folder `folder` when it is missing and a game folder's
// (its tolvex folder, before a start that writes). Any other folder is left
// alone; a failure is the start's to report, as for any work folder it
// cannot use.
void MakeGameWorkFolder(platform::Disk& disk, const std::string& folder);

// The work folder of a window started on `folder` (-C DIR, or the game the
// player chose): `folder` as the system names it, links resolved, as the
// command line takes -C; a game folder stands for its tolvex folder, made
// when missing. Empty, with `error` saying why ("Cannot work in <folder>"
// and the reason on a line of its own), when `folder` cannot be resolved.
std::string StartWorkFolder(platform::Disk& disk, const std::string& folder,
                            std::string& error);
