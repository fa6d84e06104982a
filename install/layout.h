// The fixed places around the work folder, the profile and state-file keys,
// the modes and the editions.
#pragma once

#include <cstdint>

#include "install/profile_mode.h"

// ---- Editions and modes -----------------------------------------------------

enum GameEdition : std::int32_t {
  kEditionUnknown = 0,
  kEditionCfs = 1,
  kEditionCfs2 = 2,
};

inline constexpr unsigned kMaxPath = 260;     // paths, with terminator
inline constexpr unsigned kMaxMessage = 256;  // composed messages

// ---- Places (relative to the work folder) ----------------------------------

inline constexpr const char* kGameFolder = "..";
inline constexpr const char* kCfsExe = "..\\combatfs.exe";
inline constexpr const char* kCfs2Exe = "..\\cfs2.exe";
inline constexpr const char* kGameObjectsDir = "..\\objects_dp";
inline constexpr const char* kGameShipsDir = "..\\ships";
inline constexpr const char* kMissionFile = "..\\multiplayer.mis";
inline constexpr const char* kStateFile = "tolvex.ini";
inline constexpr const char* kIdListFile = "idlist.txt";
// The file whose lock lets one run at a time write the install. Its name
// matches no wildcard the program lists ("*.dp", "*.", "~tolvex-*.tmp"),
// and is no longer than the state file's (see LockInstall).
inline constexpr const char* kLockFile = "tolvex.lck";
inline constexpr const char* kBackupDir = "backups";
inline constexpr const char* kBackupObjectsDir = "backups\\objects_dp";
inline constexpr const char* kBackupShipsDir = "backups\\ships";
// Live profiles changed since the backup, kept before a swap or restore
// replaced them, under their path in the game folder.
inline constexpr const char* kChangedDir = "changed";
inline constexpr const char* kChangedObjectsDir = "changed\\objects_dp";
inline constexpr const char* kChangedShipsDir = "changed\\ships";

// ---- Keys ------------------------------------------------------------------

// Damage profile: a non-empty GUN.0 marks a gun-carrying profile.
inline constexpr const char* kGunsSection = "GUNS.0";
inline constexpr const char* kGunKey = "GUN.0";
inline constexpr const char* kMiscSection = "misc_data";
inline constexpr const char* kAllegianceKey = "allegiance";
inline constexpr const char* kGunstationsSection = "gunstations";
inline constexpr const char* kStrippedLine = ";deleted by TOLVEX";

// Ship configuration, in each ship's folder: FLTSIM.0, FLTSIM.1, ... each
// name one profile.
inline constexpr const char* kShipConfigFile = "ship.cfg";
inline constexpr const char* kFltsimSectionFormat = "FLTSIM.%i";
inline constexpr const char* kSimKey = "SIM";

// State file.
inline constexpr const char* kMainSection = "MAIN";
inline constexpr const char* kLastSaveKey = "LAST_SAVE";
inline constexpr const char* kStrippedSection = "STRIPPED_DPS";
inline constexpr const char* kStrippedValue = "guns stripped";
