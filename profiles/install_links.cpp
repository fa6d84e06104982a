// The check that nothing a run writes leads outside the game folder and its
// work folder, and that no two files a run writes are one.
#include "profiles/install_links.h"

#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "install/layout.h"
#include "platform/display_path.h"
#include "platform/name_matching.h"
#include "profiles/listing_snapshot.h"
#include "profiles/operation_support.h"

namespace {

using platform::Destination;
using platform::Entry;
using platform::EntryKind;
using platform::FailureKind;
using platform::Status;

// A real path with "/" separators, so that the system's own ("\" on
// Windows) and the ones composed here compare alike.
std::string Key(std::string_view real) {
  std::string key(real);
  for (char& c : key)
    if (c == '\\') c = '/';
  return key;
}

// Whether `path` is `folder` or lies inside it (both keys).
bool Within(const std::string& folder, const std::string& path) {
  if (path.size() < folder.size() || path.compare(0, folder.size(), folder))
    return false;
  return path.size() == folder.size() || folder.back() == '/' ||
         path[folder.size()] == '/';
}

std::string BareName(const std::string& path) {
  const std::size_t slash = path.find_last_of("\\/");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// What is wrong with where an entry leads.
enum class Leads {
  kOutsideGame,        // a game folder or profile, outside the game folder
  kIntoWorkFolder,     // a game folder or profile, into the work folder
  kOutsideWorkFolder,  // the work folder's own, outside it
};

// The entries of one folder a run may write, each name once in any letter
// case. A name taken from the listing stays as listed; a name added from
// elsewhere (a backup) is the entry the game holds under it in some letter
// case, the last one listed, or when it holds none, a name that is no link.
// Each name is folded once: a folder of thousands of profiles is indexed,
// never searched.
class NameList {
 public:
  // The names `standing` in the game's folder (which outlives the list),
  // each entry of kind `taken` among them taken as listed.
  NameList(const std::vector<Entry>& standing, EntryKind taken) {
    names_.reserve(standing.size());
    for (const Entry& entry : standing) {
      Name& name = names_[platform::FoldedName(entry.name)];
      name.standing = &entry;
      if (entry.kind != taken) continue;
      name.held = true;
      entries.push_back(entry);
    }
  }

  void Add(const std::string& name) {
    Name& known = names_[platform::FoldedName(name)];
    if (known.held) return;
    known.held = true;
    entries.push_back(known.standing ? *known.standing
                                     : Entry{name, EntryKind::kOther, false});
  }

  std::vector<Entry> entries;

 private:
  struct Name {
    const Entry* standing = nullptr;  // the last one listed
    bool held = false;                // in `entries`
  };
  std::unordered_map<std::string, Name> names_;
};

class LinkCheck {
 public:
  LinkCheck(Install& install, const char* caption, ListingSnapshot& listings)
      : install_(install), caption_(caption), listings_(listings) {}

  Status Run() {
    if (Status s = Whole(install_.workDir, work_); !s.ok()) return s;
    if (Status s = Whole(install_.Place(".."), game_); !s.ok()) return s;
    for (const char* place :
         {kStateFile, kBackupDir, kBackupObjectsDir, kBackupShipsDir,
          kChangedDir, kChangedObjectsDir, kChangedShipsDir}) {
      // In the order given, each folder before what it holds: a name that
      // is no link lies where its folder does, inside the work folder.
      if (Status s = StaysInWork(install_.Place(place)); !s.ok()) return s;
    }
    // The game's folders of profiles, each followed once, and in each the
    // names a run may write: the profiles found there, and those the
    // backup tree holds a copy of, whatever stands in the game now.
    std::string objects, ships;
    const std::string objectsPath = install_.Place(kGameObjectsDir);
    const std::string shipsPath = install_.Place(kGameShipsDir);
    const std::string backupShipsPath = install_.Place(kBackupShipsDir);
    if (Status s = GameFolder(objectsPath, objects); !s.ok()) return s;
    if (Status s = GameFolder(shipsPath, ships); !s.ok()) return s;
    if (Status s =
            Profiles(objectsPath, objects, install_.Place(kBackupObjectsDir));
        !s.ok())
      return s;
    // A live ship "folder" that leads nowhere (dangling, a loop) and has no
    // backup holds nothing a run could write: the backup finds no profile
    // there. A backed-up ship's folder is followed whatever it is.
    const std::vector<Entry> liveShips = Folders(shipsPath);
    NameList shipFolders(liveShips, EntryKind::kFolder);
    for (const Entry& ship : Folders(backupShipsPath)) {
      if (ship.link)
        if (Status s = StaysInWork(backupShipsPath + "\\" + ship.name); !s.ok())
          return s;
      shipFolders.Add(ship.name);
    }
    for (const Entry& ship : shipFolders.entries) {
      const std::string path = shipsPath + "\\" + ship.name;
      std::string real = ships + "/" + ship.name;
      if (ship.link) {
        if (Status s = Cheap(path, real); !s.ok()) return s;
        if (Status s = InsideGame(path, real); !s.ok()) return s;
      }
      if (Status s = Profiles(path, real, backupShipsPath + "\\" + ship.name);
          !s.ok())
        return s;
    }
    return {};
  }

 private:
  // Where `path` leads, followed whole, as a key.
  Status Whole(const std::string& path, std::string& real) {
    Destination where;
    if (Status s = install_.disk.Follow(path, true, where); !s.ok())
      return FileFailure(caption_, "Could not follow the link", path, s);
    real = Key(where.real);
    return {};
  }

  // Where `path` leads when it is a link itself; empty when not.
  Status Cheap(const std::string& path, std::string& real) {
    Destination where;
    if (Status s = install_.disk.Follow(path, false, where); !s.ok())
      return FileFailure(caption_, "Could not follow the link", path, s);
    real = Key(where.real);
    return {};
  }

  bool InsideWork(const std::string& real) const {
    return real != work_ && Within(work_, real);
  }

  // A file or folder of the work folder, followed when it is a link, stays
  // inside the work folder.
  Status StaysInWork(const std::string& path) {
    std::string real;
    if (Status s = Cheap(path, real); !s.ok()) return s;
    if (!real.empty() && !InsideWork(real))
      return Refuse(Leads::kOutsideWorkFolder, path, real);
    return {};
  }

  Status InsideGame(const std::string& path, const std::string& real) {
    if (!Within(game_, real)) return Refuse(Leads::kOutsideGame, path, real);
    if (Within(work_, real)) return Refuse(Leads::kIntoWorkFolder, path, real);
    return {};
  }

  // A folder of the game folder's own, followed when it is a link.
  Status GameFolder(const std::string& path, std::string& real) {
    if (Status s = Cheap(path, real); !s.ok()) return s;
    if (real.empty()) {
      real = game_ + "/" + BareName(path);
      return {};
    }
    return InsideGame(path, real);
  }

  // The names without a dot listed in `folder` that are no files: folders,
  // and links that lead nowhere; "." and ".." left out.
  std::vector<Entry> Folders(const std::string& folder) {
    std::vector<Entry> entries = listings_.Read(folder + "\\*.");
    std::erase_if(entries, [](const Entry& entry) {
      return entry.name == "." || entry.name == ".." ||
             entry.kind == EntryKind::kFile;
    });
    return entries;
  }

  // The live folder `folder`, which leads to `real`, and its folder of
  // backup copies `backup`. Every copy stays in the work folder: a copy is
  // never the game's profile, nor a file elsewhere. Every profile a run may
  // write (found as a file, or backed up: a dangling link or a device
  // included) stays in the game folder, out of the work folder, and is one
  // file. Found in the game as anything but a file, and not backed up, it
  // is no profile and is never written. The listings tell which names are
  // links: only those are followed.
  Status Profiles(const std::string& folder, const std::string& real,
                  const std::string& backup) {
    // The profiles among the names ending in "dp" after a dot: the swap
    // lists the folder so for the companions (".cdp") as it comes to it.
    std::vector<Entry> live = listings_.Read(folder + "\\*.*dp");
    std::erase_if(live, [](const Entry& entry) {
      return !platform::WildcardMatch("*.dp", entry.name);
    });
    NameList written(live, EntryKind::kFile);
    for (const Entry& entry : listings_.Read(backup + "\\*.dp")) {
      if (entry.link)
        if (Status s = StaysInWork(backup + "\\" + entry.name); !s.ok())
          return s;
      if (entry.kind != EntryKind::kFile) continue;
      // Backed up: written whatever stands in the game under its name.
      written.Add(entry.name);
    }
    for (const Entry& entry : written.entries) {
      const std::string path = folder + "\\" + entry.name;
      std::string leads = real + "/" + entry.name;
      if (entry.link) {
        if (Status s = Cheap(path, leads); !s.ok()) return s;
        if (Status s = InsideGame(path, leads); !s.ok()) return s;
      }
      const auto [it, added] =
          profiles_.emplace(leads, Profile{path, entry.link});
      if (added) continue;
      // Named by the link, and the other by the file when it is one.
      const Profile& other = it->second;
      return entry.link
                 ? RefuseOneFile(path, other, leads)
                 : RefuseOneFile(other.path, Profile{path, false}, leads);
    }
    return {};
  }

  Status Refuse(Leads leads, const std::string& path, const std::string& real) {
    const std::string entry = platform::DisplayPath(path);
    const std::string bare = BareName(entry);
    const char* where =
        leads == Leads::kOutsideGame      ? "leads outside the game folder"
        : leads == Leads::kIntoWorkFolder ? "leads into tolvex's own folder"
                                          : "leads outside tolvex's folder";
    const char* cure =
        "Nothing was changed. Replace the link with the file or folder "
        "itself.";
    return BoundedFailure(FailureKind::kInvalidArgument, caption_,
                          {FormatText("%s %s, to %s.\n%s", entry.c_str(), where,
                                      real.c_str(), cure),
                           FormatText("%s %s, to %s.\n%s", bare.c_str(), where,
                                      real.c_str(), cure),
                           FormatText("%s %s, to %s.\n%s", bare.c_str(), where,
                                      BareName(real).c_str(), cure),
                           FormatText("A link %s.\n%s", where, cure)},
                          entry);
  }

  struct Profile {
    std::string path;
    bool link = false;
  };

  // The link `path` leads to `real`, where `other` leads too.
  Status RefuseOneFile(const std::string& path, const Profile& other,
                       const std::string& real) {
    const std::string entry = platform::DisplayPath(path);
    const std::string bare = BareName(entry);
    const std::string second = platform::DisplayPath(other.path);
    const char* cure =
        "Nothing was changed. Replace the link with the profile itself.";
    if (!other.link)
      return BoundedFailure(
          FailureKind::kInvalidArgument, caption_,
          {FormatText("%s leads to %s, another profile: the two would be one "
                      "file.\n%s",
                      entry.c_str(), second.c_str(), cure),
           FormatText("%s leads to %s, another profile: the two would be one "
                      "file.\n%s",
                      bare.c_str(), BareName(second).c_str(), cure),
           FormatText("A profile leads to another: the two would be one "
                      "file.\n%s",
                      cure)},
          entry);
    return BoundedFailure(
        FailureKind::kInvalidArgument, caption_,
        {FormatText("%s and %s lead to one file, %s.\n%s", entry.c_str(),
                    second.c_str(), real.c_str(), cure),
         FormatText("%s and %s lead to one file, %s.\n%s", bare.c_str(),
                    BareName(second).c_str(), real.c_str(), cure),
         FormatText("%s and %s lead to one file.\n%s", bare.c_str(),
                    BareName(second).c_str(), cure),
         FormatText("Two profiles lead to one file.\n%s", cure)},
        entry);
  }

  Install& install_;
  const char* caption_;
  ListingSnapshot& listings_;
  std::string work_, game_;
  // Where each live profile leads, and the path that leads there.
  std::unordered_map<std::string, Profile> profiles_;
};

}  // namespace

Status CheckWhereWritesLead(Install& install, const char* caption,
                            ListingSnapshot* listings) {
  if (listings) return LinkCheck(install, caption, *listings).Run();
  ListingSnapshot own(install.disk);
  return LinkCheck(install, caption, own).Run();
}
