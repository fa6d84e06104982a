// The backup: edition detection, then, once per install, a copy of every
// gun-carrying object and ship profile into the work folder's backup tree.
// The state file is written last, so its presence means "complete".
#include "profiles/backup.h"

#include <cstdio>
#include <cstring>
#include <map>
#include <string>

#include "install/bounded_format.h"
#include "install/layout.h"
#include "platform/ini_document.h"
#include "platform/name_matching.h"
#include "profiles/companion_files.h"
#include "profiles/install_links.h"
#include "profiles/leftover_cleanup.h"
#include "profiles/listing_snapshot.h"
#include "profiles/operation_support.h"
#include "profiles/strip_decision.h"

namespace {

using platform::Entry;
using platform::EntryKind;
using platform::FailureKind;
using platform::Status;

constexpr const char* kCaption = "Unable to complete backup";
constexpr const char* kNoGameText =
    "Invalid installation!!!\nCould not locate CFS or CFS2 executable.\n\n"
    "TOLVEX must be in tolvex folder in\nyour main CFS or CFS2 folder";

Status Fail(FailureKind kind, const char* text) {
  return Status::Failure(kind, text, kCaption);
}

// The "SIM" of section FLTSIM.<i> of the ship configuration `config`, the
// base name of one of the ship's profiles, up to its first NUL as the name
// is used; false when the section gives none, which ends the ship's list. A
// value is read as the profile functions read it: one that begins with a NUL
// still counts, and names the profile ".dp".
bool ShipSim(Install& install, const std::string& config, int i,
             std::string& sim) {
  char section[32];
  std::snprintf(section, sizeof section, kFltsimSectionFormat, i);
  char value[kMaxPath];
  const auto copied = install.profiles.GetPrivateProfileStringA(
      section, kSimKey, "", value, sizeof value, config.c_str());
  sim = value;
  return copied != 0;
}

// The backup copies, by folded path, that hold a profile tolvex stripped,
// each as formed.
using StrippedCopies = std::map<std::string, std::string>;

// Whether a non-empty "GUN.0" marks `profile` as gun-carrying.
// The profile is searched as it is, not parsed whole: the backup reads
// every profile for this one key.
bool CarriesGuns(std::string_view profile) {
  auto gun = platform::IniDocument::FindIn(profile, kGunsSection, kGunKey);
  return gun && !gun->empty();
}

// Whether a non-empty "GUN.0" marks the profile `bytes` as gun-carrying,
// and whether tolvex stripped it.
void FindGuns(const std::string& bytes, bool& guns, bool& stripped) {
  guns = CarriesGuns(bytes);
  stripped = guns && StrippedByTolvex(bytes);
}

// FindGuns of the profile at `profilePath`; `bytes` gets the profile, for
// its copy. The bytes are read here rather than through the profile
// functions, which take a file they cannot read for one without guns, and a
// gun-carrying profile would go without a backup.
Status ReadGuns(Install& install, const std::string& profilePath,
                std::string& bytes, bool& guns, bool& stripped) {
  if (Status read = install.disk.Read(profilePath, bytes); !read.ok())
    return FileFailure(kCaption, "Could not read", profilePath, read);
  FindGuns(bytes, guns, stripped);
  return {};
}

// A profile tolvex stripped is no original. When its backup `copy` exists,
// the copy stays as it is (`keep`); when not, the profile is copied all the
// same, there being nothing better. A copy that ends up stripped either way
// is recorded: tolvex cannot give that profile its guns back.
Status KeepStrippedOriginal(Install& install, const std::string& copy,
                            bool stripped, StrippedCopies& strippedCopies,
                            bool& keep) {
  keep = false;
  if (!stripped) return {};
  std::string saved;
  if (Status read = install.disk.Read(copy, saved); read.ok()) {
    keep = true;
    if (!StrippedByTolvex(saved)) return {};
  } else {
    platform::FileStamp stamp;
    if (install.disk.Stamp(copy, stamp))
      return FileFailure(kCaption, "Could not read", copy, read);
  }
  strippedCopies.emplace(platform::FoldedName(copy), copy);
  return {};
}

// A "SIM" value names a file inside the ship's own folder; a separator or a
// drive would lead the copy anywhere on disk.
bool LeavesShipFolder(const char* sim) {
  return std::strpbrk(sim, "\\/:") != nullptr;
}

// Copies the gun-carrying profile `source`, whose bytes were just read, to
// its backup `copy`, unless it is one tolvex stripped and the copy already
// stands for it.
Status BackUpProfile(Install& install, const std::string& source,
                     const std::string& read, const std::string& copy,
                     bool stripped, StrippedCopies& strippedCopies) {
  bool keep = false;
  if (Status s =
          KeepStrippedOriginal(install, copy, stripped, strippedCopies, keep);
      !s.ok())
    return s;
  if (keep) return {};
  if (Status s = install.disk.Copy(source, copy, &read); !s.ok())
    return FileFailure(kCaption, "Could not back up", source, s);
  return {};
}

// The profiles of the game folder `place`, from the listing of its profiles
// and companions that the link check kept (the names "*.dp" matches among
// "*.*dp"'s, in the same order), or from the disk.
std::vector<Entry> LiveProfiles(Install& install, const char* place,
                                const ListingSnapshot& listings) {
  std::vector<Entry> entries = listings.List(install.Place(place) + "\\*.*dp");
  std::erase_if(entries, [](const Entry& entry) {
    return !platform::WildcardMatch("*.dp", entry.name);
  });
  return ProfileEntries(std::move(entries));
}

Status BackUpObjectProfiles(Install& install, const ListingSnapshot& listings,
                            StrippedCopies& strippedCopies) {
  std::string pattern;
  if (Status s = install.Path(pattern, kCaption, kGameObjectsDir, {"*.dp"});
      !s.ok())
    return s;
  const std::vector<Entry> objects =
      LiveProfiles(install, kGameObjectsDir, listings);
  if (objects.empty())
    return Fail(FailureKind::kNotFound,
                "Could not locate any original object DP's");
  for (const Entry& entry : objects) {
    const char* name = entry.name.c_str();
    std::string source, copy;
    if (Status s = install.Path(source, kCaption, kGameObjectsDir, {name});
        !s.ok())
      return s;
    std::string bytes;
    bool guns = false, stripped = false;
    if (Status s = ReadGuns(install, source, bytes, guns, stripped); !s.ok())
      return s;
    if (!guns) continue;
    if (Status s = install.Path(copy, kCaption, kBackupObjectsDir, {name});
        !s.ok())
      return s;
    if (Status s = BackUpProfile(install, source, bytes, copy, stripped,
                                 strippedCopies);
        !s.ok())
      return s;
  }
  return {};
}

// One ship's profiles, as its ship.cfg lists them. Clears `noProfileSeen`
// once one of them opens.
Status BackUpShip(Install& install, const char* ship, bool& noProfileSeen,
                  StrippedCopies& strippedCopies) {
  std::string config;
  if (Status s = install.Path(config, kCaption, kGameShipsDir,
                              {ship, kShipConfigFile});
      !s.ok())
    return s;
  // A missing configuration adds nothing; one that is there but cannot be
  // read would hide the ship's profiles from the backup.
  if (Status s = install.profiles.ReadProfile(config.c_str()); !s.ok())
    return FileFailure(kCaption, "Could not read", config, s);
  bool folderPending = true;
  for (int i = 0;; ++i) {
    std::string sim;
    if (!ShipSim(install, config, i, sim)) return {};
    std::string profile;
    const std::string file = sim + ".dp";
    if (Status s = install.Path(profile, kCaption, kGameShipsDir, {ship, file});
        !s.ok())
      return s;
    // Read at once; only a profile that cannot be read is asked whether it
    // opens, which tells a profile that is not there from a failed read.
    const bool leaves = LeavesShipFolder(sim.c_str());
    std::string bytes;
    Status read;
    if (!leaves) read = install.disk.Read(profile, bytes);
    if (leaves || (!read.ok() && !install.disk.CanRead(profile)))
      return BoundedFailure(
          leaves ? FailureKind::kInvalidArgument : FailureKind::kNotFound,
          kCaption,
          {FormatText("Error is original ship config '%s.cfg', could not "
                      "open %s.dp",
                      ship, sim.c_str()),
           FormatText("Error is original ship config '%s.cfg', could not "
                      "open a profile whose name is too long to show",
                      ship),
           "Error is an original ship config whose name is too long to "
           "show: a profile it names could not be opened"});
    noProfileSeen = false;
    if (!read.ok())
      return FileFailure(kCaption, "Could not read", profile, read);
    bool guns = false, stripped = false;
    FindGuns(bytes, guns, stripped);
    if (!guns) continue;
    std::string folder, copy;
    if (Status s = install.Path(folder, kCaption, kBackupShipsDir, {ship});
        !s.ok())
      return s;
    if (Status s = install.Path(copy, kCaption, kBackupShipsDir, {ship, file});
        !s.ok())
      return s;
    if (folderPending) {
      if (Status s = install.disk.MakeFolder(folder); !s.ok())
        return Fail(s.kind(), "Error creating a backup ship subfolder");
    }
    folderPending = false;
    if (Status s = BackUpProfile(install, profile, bytes, copy, stripped,
                                 strippedCopies);
        !s.ok())
      return s;
  }
}

Status BackUpShipProfiles(Install& install, const ListingSnapshot& listings,
                          StrippedCopies& strippedCopies) {
  std::string pattern;
  if (Status s = install.Path(pattern, kCaption, kGameShipsDir, {"*."});
      !s.ok())
    return s;
  const std::vector<Entry> ships = listings.List(pattern);
  if (ships.empty())
    return Fail(FailureKind::kNotFound,
                "Could not locate the original SHIPS folder");
  bool noProfileSeen = true;
  for (const Entry& entry : ships) {
    if (entry.name == "." || entry.name == "..") continue;
    if (Status s = BackUpShip(install, entry.name.c_str(), noProfileSeen,
                              strippedCopies);
        !s.ok())
      return s;
  }
  if (noProfileSeen)
    return Fail(FailureKind::kNotFound, "Could not locate any original ships");
  return {};
}

// Two profiles of one game folder whose names differ only in letter case
// would share one backup copy: the backup stops before it writes.
Status CheckCaseTwins(Install& install, const ListingSnapshot& listings) {
  const CompanionFiles objects(install.disk, install.Place(kGameObjectsDir),
                               &listings);
  if (!objects.firstTwin().empty())
    return objects.TwinsFailure(kCaption, FromGameFolder(kGameObjectsDir));
  if (install.edition != kEditionCfs2) return {};
  const std::string ships = install.Place(kGameShipsDir);
  for (const Entry& entry : listings.List(ships + "\\*.")) {
    if (entry.kind != EntryKind::kFolder || entry.name == "." ||
        entry.name == "..")
      continue;
    const CompanionFiles ship(install.disk, ships + "\\" + entry.name,
                              &listings);
    if (!ship.firstTwin().empty())
      return ship.TwinsFailure(
          kCaption,
          std::string(FromGameFolder(kGameShipsDir)) + "\\" + entry.name);
  }
  return {};
}

}  // namespace

Status DetectGameEdition(Install& install) {
  if (install.disk.Exists(install.Place(kCfsExe))) {
    install.edition = kEditionCfs;
  } else if (install.disk.Exists(install.Place(kCfs2Exe))) {
    install.edition = kEditionCfs2;
  } else {
    // The subject is the folder looked in, for the line that names it.
    return Status::Failure(FailureKind::kNotFound, kNoGameText, "Error",
                           install.Place(kGameFolder));
  }
  return {};
}

bool BackupTakesIn(Install& install, const BackedUpProfile& profile,
                   std::string_view live) {
  if (!CarriesGuns(live) || StrippedByTolvex(live)) return false;
  if (profile.shipFolder.empty()) return true;
  std::string config;
  if (!install
           .Path(config, kCaption, kGameShipsDir,
                 {profile.shipFolder, kShipConfigFile})
           .ok())
    return false;
  // The backup names each copy "<SIM>.dp", reading the entries as it does.
  const std::string wanted = platform::FoldedName(profile.fileName);
  for (int i = 0;; ++i) {
    std::string sim;
    if (!ShipSim(install, config, i, sim)) return false;
    if (platform::FoldedName(sim + ".dp") == wanted) return true;
  }
}

bool DamagedCopy(std::string_view copy) {
  return copy.empty() || !CarriesGuns(copy);
}

Status ForgetBackup(Install& install) {
  std::string state;
  if (Status s = install.Path(state, "Error", kStateFile); !s.ok()) return s;
  // A state file already gone is forgotten all the same.
  if (Status s = install.disk.Remove(state);
      !s.ok() && s.kind() != FailureKind::kNotFound)
    return FileFailure("Error", "Could not delete", state, s);
  return {};
}

Status BackupGameProfiles(Install& install, int showNotice,
                          BackupReport* report) {
  if (Status s = DetectGameEdition(install); !s.ok()) return s;

  if (install.disk.CanRead(install.Place(kStateFile))) return {};

  // The live folders are listed once, by the link check, for the checks
  // and the copies that follow; the backup writes nothing there.
  ListingSnapshot listings(install.disk);
  if (Status s = CheckWhereWritesLead(install, kCaption, &listings); !s.ok())
    return s;
  if (Status s = CheckCaseTwins(install, listings); !s.ok()) return s;

  const WritingMark mark(install);
  // Each names the folder and the system's reason, with its cure.
  if (Status s = install.disk.MakeFolder(install.Place(kBackupDir)); !s.ok())
    return FileFailure(kCaption, "Could not create BACKUP folder",
                       install.Place(kBackupDir), s);
  if (Status s = install.disk.MakeFolder(install.Place(kBackupObjectsDir));
      !s.ok())
    return FileFailure(kCaption, "Could not create BACKUP\\OBJECTS_DP folder",
                       install.Place(kBackupObjectsDir), s);
  if (install.edition == kEditionCfs2) {
    if (Status s = install.disk.MakeFolder(install.Place(kBackupShipsDir));
        !s.ok())
      return FileFailure(kCaption, "Could not create BACKUP\\SHIPS folder",
                         install.Place(kBackupShipsDir), s);
  }

  // The copies and the state file in one batch, the copies staged ahead:
  // they are on the device, bytes and names, before the state file records
  // them. A run that stops puts in place the copies it made.
  platform::DiskBatch batch(install.disk);
  StrippedCopies strippedCopies;
  {
    const platform::StagedAhead copies(install.disk);
    if (Status s = BackUpObjectProfiles(install, listings, strippedCopies);
        !s.ok())
      return s;
    if (install.edition == kEditionCfs2) {
      if (Status s = BackUpShipProfiles(install, listings, strippedCopies);
          !s.ok())
        return s;
    }
  }

  std::string state;
  if (Status s = install.Path(state, kCaption, kStateFile); !s.ok()) return s;
  if (Status s = install.profiles.WritePrivateProfileStringA(
          kMainSection, kLastSaveKey, "4", state.c_str());
      !s.ok())
    return FileFailure(kCaption, "Could not write", state, s);
  if (Status s = CommitWrites(batch, kCaption); !s.ok()) return s;

  if (report) {
    report->backedUpNow = true;
    report->alreadyStripped = static_cast<int>(strippedCopies.size());
    for (const auto& [folded, copy] : strippedCopies)
      report->alreadyStrippedCopies.push_back(copy);
  }
  if (showNotice == 1)
    install.messages.Notice("DP's successfully backed up.", true);
  return {};
}
