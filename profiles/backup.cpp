// The backup: edition detection, then, once per install, a copy of every
// gun-carrying object and ship profile into the work folder's backup tree.
// The state file is written last, so its presence means "complete".
#include "profiles/backup.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "install/bounded_format.h"
#include "install/layout.h"
#include "platform/ini_document.h"
#include "profiles/leftover_cleanup.h"
#include "profiles/operation_support.h"

namespace {

using platform::Entry;
using platform::EntryKind;
using platform::Status;

constexpr const char* kCaption = "Unable to complete backup";
constexpr const char* kNoGameText =
    "Invalid installation!!!\nCould not locate CFS or CFS2 executable.\n\n"
    "TOLVEX must be in tolvex folder in\nyour main CFS or CFS2 folder";

Status Fail(const char* text) { return Status::Failure(text, kCaption); }

// Every failure of the seam names the file and says why, on a line of its
// own after the message.
Status SeamFailure(const std::string& message, const Status& cause) {
  return Status::Failure(message + "\n" + cause.text(), kCaption);
}

// Whether a non-empty "GUN.0" marks the profile as gun-carrying. The bytes
// are read here rather than through the profile functions, which take a
// file they cannot read for one without guns, and a gun-carrying profile
// would go without a backup.
Status ReadGuns(Install& install, const std::string& profilePath, bool& guns) {
  std::string bytes;
  if (Status read = install.disk.Read(profilePath, bytes); !read.ok())
    return SeamFailure("Could not read " + profilePath, read);
  auto gun =
      platform::IniDocument(std::move(bytes)).Find(kGunsSection, kGunKey);
  guns = gun && !gun->empty();
  return {};
}

// A "SIM" value names a file inside the ship's own folder; a separator or a
// drive would lead the copy anywhere on disk.
bool LeavesShipFolder(const char* sim) {
  return std::strpbrk(sim, "\\/:") != nullptr;
}

Status BackUpObjectProfiles(Install& install) {
  const char* w = install.workDir.c_str();
  std::string pattern;
  if (Status s =
          FormatPath(pattern, kCaption, "%s\\%s\\*.dp", w, kGameObjectsDir);
      !s.ok())
    return s;
  const std::vector<Entry> objects = install.disk.List(pattern);
  if (objects.empty()) return Fail("Could not locate any original object DP's");
  for (const Entry& entry : objects) {
    const char* name = entry.name.c_str();
    std::string source, copy;
    if (Status s = FormatPath(source, kCaption, "%s\\%s\\%s", w,
                              kGameObjectsDir, name);
        !s.ok())
      return s;
    bool guns = false;
    if (Status s = ReadGuns(install, source, guns); !s.ok()) return s;
    if (!guns) continue;
    if (Status s = FormatPath(copy, kCaption, "%s\\%s\\%s", w,
                              kBackupObjectsDir, name);
        !s.ok())
      return s;
    if (Status s = install.disk.Copy(source, copy); !s.ok())
      return SeamFailure("Could not back up " + source, s);
  }
  return {};
}

// One ship's profiles, as its ship.cfg lists them. Clears `noProfileSeen`
// once one of them opens.
Status BackUpShip(Install& install, const char* ship, bool& noProfileSeen) {
  const char* w = install.workDir.c_str();
  std::string config;
  if (Status s = FormatPath(config, kCaption, "%s\\%s\\%s\\ship.cfg", w,
                            kGameShipsDir, ship);
      !s.ok())
    return s;
  // A missing configuration adds nothing; one that is there but cannot be
  // read would hide the ship's profiles from the backup.
  if (Status s = install.profiles.ReadProfile(config.c_str()); !s.ok())
    return SeamFailure("Could not read " + config, s);
  bool folderPending = true;
  for (int i = 0;; ++i) {
    char section[32];
    std::snprintf(section, sizeof section, kFltsimSectionFormat, i);
    char sim[kMaxPath];
    if (install.profiles.GetPrivateProfileStringA(
            section, kSimKey, "", sim, sizeof sim, config.c_str()) == 0)
      return {};
    std::string profile;
    if (Status s = FormatPath(profile, kCaption, "%s\\%s\\%s\\%s.dp", w,
                              kGameShipsDir, ship, sim);
        !s.ok())
      return s;
    if (LeavesShipFolder(sim) || !install.disk.CanRead(profile))
      return Fail(FormatText("Error is original ship config '%s.cfg', could "
                             "not open %s.dp",
                             ship, sim)
                      .c_str());
    noProfileSeen = false;
    bool guns = false;
    if (Status s = ReadGuns(install, profile, guns); !s.ok()) return s;
    if (!guns) continue;
    std::string folder, copy;
    if (Status s = FormatPath(folder, kCaption, "%s\\%s\\%s", w,
                              kBackupShipsDir, ship);
        !s.ok())
      return s;
    if (Status s = FormatPath(copy, kCaption, "%s\\%s\\%s\\%s.dp", w,
                              kBackupShipsDir, ship, sim);
        !s.ok())
      return s;
    if (folderPending && !install.disk.MakeFolder(folder).ok())
      return Fail("Error creating a backup ship subfolder");
    folderPending = false;
    if (Status s = install.disk.Copy(profile, copy); !s.ok())
      return SeamFailure("Could not back up " + profile, s);
  }
}

Status BackUpShipProfiles(Install& install) {
  std::string pattern;
  if (Status s = FormatPath(pattern, kCaption, "%s\\%s\\*.",
                            install.workDir.c_str(), kGameShipsDir);
      !s.ok())
    return s;
  const std::vector<Entry> ships = install.disk.List(pattern);
  if (ships.empty()) return Fail("Could not locate the original SHIPS folder");
  bool noProfileSeen = true;
  for (const Entry& entry : ships) {
    if (entry.name == "." || entry.name == "..") continue;
    if (Status s = BackUpShip(install, entry.name.c_str(), noProfileSeen);
        !s.ok())
      return s;
  }
  if (noProfileSeen) return Fail("Could not locate any original ships");
  return {};
}

}  // namespace

Status DetectGameEdition(Install& install) {
  if (install.disk.Exists(install.Place(kCfsExe))) {
    install.edition = kEditionCfs;
  } else if (install.disk.Exists(install.Place(kCfs2Exe))) {
    install.edition = kEditionCfs2;
  } else {
    return Status::Failure(kNoGameText, "Error");
  }
  return {};
}

Status BackupGameProfiles(Install& install, int showNotice,
                          BackupReport* report) {
  if (Status s = DetectGameEdition(install); !s.ok()) return s;

  if (install.disk.CanRead(install.Place(kStateFile))) return {};

  const WritingMark mark(install);
  if (!install.disk.MakeFolder(install.Place(kBackupDir)).ok())
    return Fail("Could not create BACKUP folder");
  if (!install.disk.MakeFolder(install.Place(kBackupObjectsDir)).ok())
    return Fail("Could not create BACKUP\\OBJECTS_DP folder");
  if (install.edition == kEditionCfs2 &&
      !install.disk.MakeFolder(install.Place(kBackupShipsDir)).ok())
    return Fail("Could not create BACKUP\\SHIPS folder");

  {
    // The copies in one batch, durable before the state file records them.
    platform::DiskBatch copies(install.disk);
    if (Status s = BackUpObjectProfiles(install); !s.ok()) return s;
    if (install.edition == kEditionCfs2) {
      if (Status s = BackUpShipProfiles(install); !s.ok()) return s;
    }
    if (Status s = CommitWrites(copies, kCaption); !s.ok()) return s;
  }

  std::string state;
  if (Status s = FormatPath(state, kCaption, "%s\\%s", install.workDir.c_str(),
                            kStateFile);
      !s.ok())
    return s;
  platform::DiskBatch stateFile(install.disk);
  if (Status s = install.profiles.WritePrivateProfileStringA(
          kMainSection, kLastSaveKey, "4", state.c_str());
      !s.ok())
    return SeamFailure("Could not write " + state, s);
  if (Status s = CommitWrites(stateFile, kCaption); !s.ok()) return s;

  if (report) report->backedUpNow = true;
  if (showNotice == 1)
    install.messages.Notice("DP's successfully backed up.", true);
  return {};
}
