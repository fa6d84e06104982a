// The check that nothing a run writes leads outside the game folder and its
// work folder, and that no two files a run writes are one.
#include "profiles/install_links.h"

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "install/layout.h"
#include "platform/display_path.h"
#include "platform/name_matching.h"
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

class LinkCheck {
 public:
  LinkCheck(Install& install, const char* caption)
      : install_(install), caption_(caption) {}

  Status Run() {
    if (Status s = Whole(install_.workDir, work_); !s.ok()) return s;
    if (Status s = Whole(install_.Place(".."), game_); !s.ok()) return s;
    for (const char* place :
         {kStateFile, kBackupDir, kBackupObjectsDir, kBackupShipsDir,
          kChangedDir, kChangedObjectsDir, kChangedShipsDir}) {
      std::string real;
      const std::string path = install_.Place(place);
      if (Status s = Whole(path, real); !s.ok()) return s;
      if (!InsideWork(real))
        return Refuse(Leads::kOutsideWorkFolder, path, real);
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
    std::vector<std::string> shipNames;
    for (const Entry& ship : Folders(shipsPath, false))
      shipNames.push_back(ship.name);
    for (const Entry& ship : Folders(backupShipsPath, true)) {
      const std::string path = backupShipsPath + "\\" + ship.name;
      std::string real;
      if (Status s = Cheap(path, real); !s.ok()) return s;
      if (!real.empty() && !InsideWork(real))
        return Refuse(Leads::kOutsideWorkFolder, path, real);
      AddName(shipNames, ship.name);
    }
    for (const std::string& ship : shipNames) {
      const std::string path = shipsPath + "\\" + ship;
      std::string real;
      if (Status s = Cheap(path, real); !s.ok()) return s;
      if (real.empty()) {
        real = ships + "/" + ship;
      } else if (Status s = InsideGame(path, real); !s.ok()) {
        return s;
      }
      if (Status s = Profiles(path, real, backupShipsPath + "\\" + ship);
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

  // Where `path` leads when its last component is a link; empty when not.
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

  Status InsideGame(const std::string& path, const std::string& real) {
    if (!Within(game_, real)) return Refuse(Leads::kOutsideGame, path, real);
    if (Within(work_, real)) return Refuse(Leads::kIntoWorkFolder, path, real);
    return {};
  }

  Status GameFolder(const std::string& path, std::string& real) {
    if (Status s = Whole(path, real); !s.ok()) return s;
    return InsideGame(path, real);
  }

  // The names without a dot listed in `folder` that are folders, or with
  // `orLinks`, dangling links too; "." and ".." left out.
  std::vector<Entry> Folders(const std::string& folder, bool orLinks) {
    std::vector<Entry> entries = install_.disk.List(folder + "\\*.");
    std::erase_if(entries, [orLinks](const Entry& entry) {
      return entry.name == "." || entry.name == ".." ||
             entry.kind == EntryKind::kFile ||
             (entry.kind == EntryKind::kOther && !orLinks);
    });
    return entries;
  }

  // `name` added to `names` unless it is there in some letter case.
  static void AddName(std::vector<std::string>& names,
                      const std::string& name) {
    const std::string folded = platform::FoldedName(name);
    for (const std::string& known : names)
      if (platform::FoldedName(known) == folded) return;
    names.push_back(name);
  }

  // The live folder `folder`, which leads to `real`, and its folder of
  // backup copies `backup`. Every copy stays in the work folder: a copy is
  // never the game's profile, nor a file elsewhere. Every profile a run may
  // write (found as a file, or backed up: a dangling link or a device
  // included) stays in the game folder, out of the work folder, and is one
  // file. Found in the game as anything but a file, and not backed up, it
  // is no profile and is never written.
  Status Profiles(const std::string& folder, const std::string& real,
                  const std::string& backup) {
    std::vector<std::string> names;
    for (const Entry& entry : install_.disk.List(folder + "\\*.dp"))
      if (entry.kind == EntryKind::kFile) names.push_back(entry.name);
    for (const Entry& entry : install_.disk.List(backup + "\\*.dp")) {
      const std::string path = backup + "\\" + entry.name;
      std::string leads;
      if (Status s = Cheap(path, leads); !s.ok()) return s;
      if (!leads.empty() && !InsideWork(leads))
        return Refuse(Leads::kOutsideWorkFolder, path, leads);
      if (entry.kind == EntryKind::kFile) AddName(names, entry.name);
    }
    for (const std::string& name : names) {
      const std::string path = folder + "\\" + name;
      std::string leads;
      if (Status s = Cheap(path, leads); !s.ok()) return s;
      const bool link = !leads.empty();
      if (!link) {
        leads = real + "/" + name;
      } else if (Status s = InsideGame(path, leads); !s.ok()) {
        return s;
      }
      const auto [it, added] = profiles_.emplace(leads, Profile{path, link});
      if (added) continue;
      // Named by the link, and the other by the file when it is one.
      const Profile& other = it->second;
      return link ? RefuseOneFile(path, other, leads)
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
  std::string work_, game_;
  // Where each live profile leads, and the path that leads there.
  std::map<std::string, Profile> profiles_;
};

}  // namespace

Status CheckWhereWritesLead(Install& install, const char* caption) {
  return LinkCheck(install, caption).Run();
}
