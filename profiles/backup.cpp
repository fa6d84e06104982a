// The backup: edition detection, then, once per install, a copy of every
// gun-carrying object and ship profile into the work folder's backup tree.
// The state file is written last, so its presence means "complete".
#include "profiles/backup.h"

#include <cerrno>
#include <cstring>
#include <string>

#include "install/bounded_format.h"
#include "install/layout.h"
#include "platform/ini_document.h"
#include "profiles/leftover_cleanup.h"
#include "profiles/operation_support.h"

namespace {

using platform::FindData;

constexpr const char* kCaption = "Unable to complete backup";
constexpr const char* kNoGameText =
    "Invalid installation!!!\nCould not locate CFS or CFS2 executable.\n\n"
    "TOLVEX must be in tolvex folder in\nyour main CFS or CFS2 folder";

bool EntryExists(const char* name) {
  FolderEnumeration probe(name);
  return probe.found();
}

// _mkdir where an existing folder counts as success.
bool MakeFolder(const char* path) {
  return platform::_mkdir(path) == 0 || errno == EEXIST;
}

// Every failure of the seam names the file and says why, on a line of its
// own after the message.
int SeamFailure(const std::string& message) {
  return ShowFailure(kCaption, message + "\n" + platform::LastErrorText());
}

int ReadFailure(const std::string& path) {
  return SeamFailure("Could not read " + path);
}

int CopyFailure(const std::string& source) {
  return SeamFailure("Could not back up " + source);
}

// Whether a non-empty "GUN.0" marks the profile as gun-carrying; 1 after
// showing why it could not be read. The bytes are read here rather than
// through the profile functions, which take a file they cannot read for one
// without guns, and a gun-carrying profile would go without a backup.
int ReadGuns(const std::string& profilePath, bool& guns) {
  std::string bytes;
  if (!platform::ReadFileBytes(profilePath.c_str(), bytes))
    return ReadFailure(profilePath);
  auto gun =
      platform::IniDocument(std::move(bytes)).Find(kGunsSection, kGunKey);
  guns = gun && !gun->empty();
  return 0;
}

// A "SIM" value names a file inside the ship's own folder; a separator or a
// drive would lead the copy anywhere on disk.
bool LeavesShipFolder(const char* sim) {
  return std::strpbrk(sim, "\\/:") != nullptr;
}

int BackUpObjectProfiles() {
  std::string pattern;
  if (!FormatPath(pattern, kCaption, "%s\\%s\\*.dp", g_workDir,
                  kGameObjectsDir))
    return 1;
  FolderEnumeration objects(pattern.c_str());
  if (!objects.found())
    return ShowFailure(kCaption, "Could not locate any original object DP's");
  do {
    const char* name = objects.entry().name;
    std::string source, copy;
    if (!FormatPath(source, kCaption, "%s\\%s\\%s", g_workDir, kGameObjectsDir,
                    name))
      return 1;
    bool guns = false;
    if (ReadGuns(source, guns) != 0) return 1;
    if (!guns) continue;
    if (!FormatPath(copy, kCaption, "%s\\%s\\%s", g_workDir, kBackupObjectsDir,
                    name))
      return 1;
    if (!platform::CopyFileA(source.c_str(), copy.c_str(), false))
      return CopyFailure(source);
  } while (objects.Next());
  return 0;
}

// One ship's profiles, as its ship.cfg lists them. Clears `noProfileSeen`
// once one of them opens.
int BackUpShip(const char* ship, bool& noProfileSeen) {
  std::string config;
  if (!FormatPath(config, kCaption, "%s\\%s\\%s\\ship.cfg", g_workDir,
                  kGameShipsDir, ship))
    return 1;
  // A missing configuration adds nothing; one that is there but cannot be
  // read would hide the ship's profiles from the backup.
  if (!platform::ReadProfile(config.c_str())) return ReadFailure(config);
  bool folderPending = true;
  for (int i = 0;; ++i) {
    char section[32];
    std::snprintf(section, sizeof section, kFltsimSectionFormat, i);
    char sim[kMaxPath];
    if (platform::GetPrivateProfileStringA(section, kSimKey, "", sim,
                                           sizeof sim, config.c_str()) == 0)
      return 0;
    std::string profile;
    bool guns = false;
    if (!FormatPath(profile, kCaption, "%s\\%s\\%s\\%s.dp", g_workDir,
                    kGameShipsDir, ship, sim))
      return 1;
    std::FILE* file = LeavesShipFolder(sim)
                          ? nullptr
                          : platform::fopen(profile.c_str(), "rb");
    if (!file)
      return ShowFailure(
          kCaption,
          FormatText("Error is original ship config '%s.cfg', could not "
                     "open %s.dp",
                     ship, sim));
    noProfileSeen = false;
    int result = ReadGuns(profile, guns);
    if (result == 0 && guns) {
      std::string folder, copy;
      if (!FormatPath(folder, kCaption, "%s\\%s\\%s", g_workDir,
                      kBackupShipsDir, ship) ||
          !FormatPath(copy, kCaption, "%s\\%s\\%s\\%s.dp", g_workDir,
                      kBackupShipsDir, ship, sim)) {
        result = 1;
      } else if (folderPending && !MakeFolder(folder.c_str())) {
        result =
            ShowFailure(kCaption, "Error creating a backup ship subfolder");
      } else {
        folderPending = false;
        if (!platform::CopyFileA(profile.c_str(), copy.c_str(), false))
          result = CopyFailure(profile);
      }
    }
    platform::fclose(file);
    if (result != 0) return result;
  }
}

int BackUpShipProfiles() {
  std::string pattern;
  if (!FormatPath(pattern, kCaption, "%s\\%s\\*.", g_workDir, kGameShipsDir))
    return 1;
  FolderEnumeration ships(pattern.c_str());
  if (!ships.found())
    return ShowFailure(kCaption, "Could not locate the original SHIPS folder");
  bool noProfileSeen = true;
  do {
    const char* name = ships.entry().name;
    if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) continue;
    if (BackUpShip(name, noProfileSeen) != 0) return 1;
  } while (ships.Next());
  if (noProfileSeen)
    return ShowFailure(kCaption, "Could not locate any original ships");
  return 0;
}

}  // namespace

int DetectGameEdition() {
  if (EntryExists(kCfsExe)) {
    g_edition = kEditionCfs;
  } else if (EntryExists(kCfs2Exe)) {
    g_edition = kEditionCfs2;
  } else {
    return ShowFailure("Error", kNoGameText);
  }
  return 0;
}

int BackupGameProfiles(int showNotice) {
  if (DetectGameEdition() != 0) return 1;

  if (std::FILE* state = platform::fopen(kStateFile, "rt")) {
    platform::fclose(state);
    return 0;
  }

  const WritingMark mark;
  if (!MakeFolder(kBackupDir))
    return ShowFailure(kCaption, "Could not create BACKUP folder");
  if (!MakeFolder(kBackupObjectsDir))
    return ShowFailure(kCaption, "Could not create BACKUP\\OBJECTS_DP folder");
  if (g_edition == kEditionCfs2 && !MakeFolder(kBackupShipsDir))
    return ShowFailure(kCaption, "Could not create BACKUP\\SHIPS folder");

  if (BackUpObjectProfiles() != 0) return 1;
  if (g_edition == kEditionCfs2 && BackUpShipProfiles() != 0) return 1;

  std::string state;
  if (!FormatPath(state, kCaption, "%s\\%s", g_workDir, kStateFile)) return 1;
  if (!platform::WritePrivateProfileStringA(kMainSection, kLastSaveKey, "4",
                                            state.c_str()))
    return SeamFailure("Could not write " + state);

  if (showNotice == 1)
    platform::MessageBoxA(nullptr, "DP's successfully backed up.", "FYI",
                          platform::kMbIconInformation);
  return 0;
}
