// Finding the games on this machine: the folders under the usual Wine
// prefixes that hold cfs2.exe or combatfs.exe, for a player who does not
// know where a launcher put them.
#pragma once

#include <string>
#include <vector>

#include "platform/disk.h"

// Where players' Wine prefixes usually are, from the environment's
// $WINEPREFIX and $HOME: the prefix named, ~/.wine, and the prefixes of the
// common launchers (Lutris, Bottles, PlayOnLinux) and of Steam's
// compatibility layer. Each is a folder that may hold prefixes' drive_c
// folders; those that do not exist are passed over by FindGames.
std::vector<std::string> UsualGameRoots(const char* winePrefix,
                                        const char* home);

// The game folders (each holding cfs2.exe or combatfs.exe, any letter case)
// found below the drive_c folder of each root, or of each prefix directly
// inside a root, at most a few folders deep; each once, in the order
// found. The system folder of a prefix (drive_c\windows) is not searched.
std::vector<std::string> FindGames(platform::Disk& disk,
                                   const std::vector<std::string>& roots);

// FindGames under the usual places of this process's environment
// ($WINEPREFIX and $HOME).
std::vector<std::string> FindGamesOnThisMachine(platform::Disk& disk);
