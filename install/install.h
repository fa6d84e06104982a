// The install one run works on: the work folder every path is formed from,
// the edition the backup found, and the disk, the message sink and the
// parsed INI files the operations share. Passed to every operation; the
// program keeps no other state between calls.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

#include "install/layout.h"
#include "install/messages.h"
#include "install/paths.h"
#include "platform/disk.h"
#include "platform/profile_files.h"

struct Install {
  // `workDir` is the work folder as the paths are formed from it (at most
  // 259 characters: the front end refuses a longer one).
  Install(std::string workDir, platform::Disk& disk, Messages& messages)
      : workDir(std::move(workDir)),
        disk(disk),
        messages(messages),
        profiles(disk) {}
  Install(const Install&) = delete;
  Install& operator=(const Install&) = delete;

  // A place named relative to the work folder ("tolvex.ini",
  // "backups\objects_dp", "..\multiplayer.mis"): the work folder, "\" and
  // the place. For looking the place up; a path an operation reads or
  // writes comes from Path, which refuses one that does not fit.
  std::string Place(const char* relative) const {
    return workDir + "\\" + relative;
  }

  // The path of `place` and of `names` below it, bounded (see PlacePath):
  // a failure under `caption` naming a path that does not fit.
  platform::Status Path(
      std::string& out, const char* caption, const char* place,
      std::initializer_list<std::string_view> names = {}) const {
    return PlacePath(out, caption, workDir, place, names);
  }

  std::string workDir;
  // Set by every backup run that finds a game executable.
  std::int32_t edition = kEditionUnknown;
  platform::Disk& disk;
  Messages& messages;
  platform::ProfileFiles profiles;
};
