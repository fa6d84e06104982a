// Taking in kept profiles, then re-backing up.
#include "profiles/take_in.h"

#include <map>
#include <string_view>
#include <utility>

#include "install/layout.h"
#include "platform/name_matching.h"
#include "profiles/backup_tree.h"
#include "profiles/changed_profiles.h"
#include "profiles/install_links.h"
#include "profiles/leftover_cleanup.h"
#include "profiles/operation_support.h"
#include "profiles/strip_decision.h"

namespace {

using platform::Status;

constexpr const char* kCaption = "Error";

// One kept copy that may be taken in.
struct KeptCopy {
  std::string name;  // in its "changed" folder, as listed
  int number = 1;    // the "(n)" of its name; 1 when it has none
};

// The newest kept copy of each profile in the "changed" folder `kept`, by
// the profile's folded name. A numbered name belongs to the profile named
// without its number unless the game folder `live` holds a profile of its
// own exact name.
std::map<std::string, std::pair<std::string, KeptCopy>> NewestCopies(
    Install& install, const std::string& kept, const std::string& live) {
  std::map<std::string, std::pair<std::string, KeptCopy>> newest;
  for (const platform::Entry& entry :
       ProfileEntries(install.disk, kept + "\\*.dp")) {
    KeptCopyName parsed = ParseKeptName(entry.name);
    if (parsed.number > 1 && install.disk.Exists(live + "\\" + entry.name))
      parsed = {false, entry.name, 1};
    auto& slot = newest[platform::FoldedName(parsed.profile)];
    if (slot.first.empty() || parsed.number > slot.second.number)
      slot = {parsed.profile, KeptCopy{entry.name, parsed.number}};
  }
  return newest;
}

// A kept copy taken in: its path, and the backup copy that must hold its
// bytes once the re-backup is done.
struct Taken {
  std::string keptPath;
  std::string savedPath;
  std::string bytes;
};

class TakeIn {
 public:
  TakeIn(Install& install, TakeInReport& report, std::vector<Taken>& taken)
      : install_(install), report_(report), taken_(taken), keep_(install) {}

  // Takes in the copies kept in the place `keptDir` for the game's place
  // `liveDir`, whose backup copies are in `backupDir` (places of the
  // layout); `shipFolder` names the ship folder below each, empty for the
  // object profiles.
  Status Folder(const char* keptDir, const char* liveDir, const char* backupDir,
                const std::string& shipFolder) {
    std::string kept, live, saved;
    if (Status s = Place(kept, keptDir, shipFolder); !s.ok()) return s;
    if (Status s = Place(live, liveDir, shipFolder); !s.ok()) return s;
    if (Status s = Place(saved, backupDir, shipFolder); !s.ok()) return s;
    // A game folder that is gone gets nothing made in its place.
    if (install_.disk.List(live).empty()) return {};
    for (const auto& [folded, found] : NewestCopies(install_, kept, live)) {
      (void)folded;
      const auto& [fileName, copy] = found;
      BackedUpProfile profile;
      profile.fileName = fileName;
      profile.shipFolder = shipFolder;
      std::string keptPath;
      if (Status s = Place(profile.livePath, liveDir, shipFolder, fileName);
          !s.ok())
        return s;
      if (Status s = Place(profile.savedPath, backupDir, shipFolder, fileName);
          !s.ok())
        return s;
      if (Status s = Place(keptPath, keptDir, shipFolder, copy.name); !s.ok())
        return s;
      const std::string keptName =
          std::string(keptDir) +
          (shipFolder.empty() ? std::string() : "\\" + shipFolder) + "\\" +
          copy.name;
      if (Status s = One(profile, keptPath, keptName); !s.ok()) return s;
    }
    return {};
  }

 private:
  // The place of the layout, with the ship folder below it when there is
  // one, and `name` below that when given.
  Status Place(std::string& out, const char* place,
               const std::string& shipFolder, const std::string& name = {}) {
    if (shipFolder.empty())
      return name.empty() ? install_.Path(out, kCaption, place)
                          : install_.Path(out, kCaption, place, {name});
    return name.empty()
               ? install_.Path(out, kCaption, place, {shipFolder})
               : install_.Path(out, kCaption, place, {shipFolder, name});
  }

  Status One(const BackedUpProfile& profile, const std::string& keptPath,
             const std::string& keptName) {
    std::string bytes;
    if (Status s = install_.disk.Read(keptPath, bytes); !s.ok())
      return FileFailure(kCaption, "Could not read", keptPath, s);
    if (StrippedByTolvex(bytes)) {
      ++report_.strippedLeft;
      return {};
    }
    LiveProfile live;
    if (Status s = ReadLiveProfile(install_, profile, live); !s.ok()) return s;
    std::string saved;
    const bool backedUp = install_.disk.Read(profile.savedPath, saved).ok();
    // Already the profile and its backup copy: nothing to take in.
    if (live.present && live.bytes == bytes && backedUp && saved == bytes)
      return {};
    if (!live.present || live.bytes != bytes) {
      // A live profile that is neither its backup copy (stripped or not)
      // nor the copy taken in has changed itself: it is kept first.
      if (live.present &&
          (!backedUp || ChangedSinceBackup(live.bytes, saved))) {
        if (Status s = keep_.Keep(profile, live.bytes); !s.ok()) return s;
        ++report_.keptChanged;
      }
      if (Status s = install_.disk.Replace(
              profile.livePath, bytes, live.present ? &live.bytes : nullptr);
          !s.ok())
        return FileFailure(kCaption, "Could not write", profile.livePath, s);
    }
    report_.takenIn.push_back({keptName, profile.GamePath()});
    taken_.push_back({keptPath, profile.savedPath, std::move(bytes)});
    return {};
  }

  Install& install_;
  TakeInReport& report_;
  std::vector<Taken>& taken_;
  KeptProfiles keep_;
};

}  // namespace

Status TakeInKeptProfiles(Install& install, TakeInReport* report) {
  TakeInReport ignored;
  TakeInReport& run = report ? *report : ignored;
  run = {};
  // The re-backup below needs a complete backup; without one, nothing is
  // taken in.
  if (!install.disk.CanRead(install.Place(kStateFile)))
    return Status::Failure(platform::FailureKind::kNotFound,
                           "Invalid backup of DP's, INI file not found",
                           kCaption);
  if (Status s = CheckWhereWritesLead(install, kCaption); !s.ok()) return s;
  std::vector<Taken> taken;
  {
    const WritingMark mark(install);
    // The copies taken in and the live profiles kept on the way go in one
    // batch, each kept profile on the device before the copy replaces it.
    platform::DiskBatch batch(install.disk);
    TakeIn takeIn(install, run, taken);
    if (Status s = takeIn.Folder(kChangedObjectsDir, kGameObjectsDir,
                                 kBackupObjectsDir, "");
        !s.ok())
      return s;
    std::string ships;
    if (Status s = install.Path(ships, kCaption, kChangedShipsDir, {"*."});
        !s.ok())
      return s;
    for (const platform::Entry& ship : install.disk.List(ships)) {
      if (ship.kind != platform::EntryKind::kFolder || ship.name == "." ||
          ship.name == "..")
        continue;
      if (Status s = takeIn.Folder(kChangedShipsDir, kGameShipsDir,
                                   kBackupShipsDir, ship.name);
          !s.ok())
        return s;
    }
    if (Status s = CommitWrites(batch, kCaption); !s.ok()) return s;
  }
  if (run.takenIn.empty()) return {};
  run.reBackedUp = true;
  if (Status s = ReBackupProfiles(install, &run.reBackup); !s.ok()) return s;
  // A copy taken in is the original now, in the game and durably in the
  // backup; the original it replaced is the kept copy in its place. So a
  // second take-in exchanges them again rather than taking in a copy the
  // backup holds already.
  for (const Taken& copy : taken) {
    std::string saved;
    if (install.disk.Read(copy.savedPath, saved).ok() && saved == copy.bytes)
      (void)install.disk.Remove(copy.keptPath);
  }
  return {};
}
