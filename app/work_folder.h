// Which folder a start works in when none was named: the current folder or,
// when a shortcut started the program elsewhere, the program's own folder.
#pragma once

#include <optional>
#include <string>

#include "platform/disk.h"

// Whether `folder` is a game's work folder: the folder above it holds the
// game's executable (combatfs.exe or cfs2.exe, any letter case).
bool IsGameWorkFolder(platform::Disk& disk, const std::string& folder);

// `current` when it is a game's work folder; otherwise `programFolder` when
// that is one (a shortcut whose "Start in" names another folder, or a start
// from another folder by the program's full path); otherwise `current`,
// whose start then says what it could not find.
std::string PickWorkFolder(platform::Disk& disk, const std::string& current,
                           const std::optional<std::string>& programFolder);
