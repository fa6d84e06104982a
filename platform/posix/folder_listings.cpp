// Folder listings for letter-case-blind lookups. A game folder holds
// thousands of profiles, and every operation looks up names that are missing
// as spelled (each profile's companion .cdp, each new backup copy), so
// reading the folder for each of them makes a run quadratic. On Linux each
// disk keeps a listing per folder, brought up to date from its own inotify
// instance before every lookup: the kernel queues each change before the call
// that made it returns, so a listing never lacks a name, whoever made it, and a
// name it holds is checked on disk before it is used. Elsewhere, or when
// notifications are unavailable, every lookup reads the folder.
#include "platform/posix/folder_listings.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/name_matching.h"
#include "platform/posix/path_resolution.h"

#if defined(__linux__)
#include <sys/inotify.h>
#endif

namespace platform::posix {
namespace {

using FolderHandle = std::unique_ptr<DIR, int (*)(DIR*)>;

FolderHandle OpenFolder(const std::string& folder) {
  return FolderHandle(::opendir(folder.empty() ? "." : folder.c_str()),
                      ::closedir);
}

// The names of one folder by their folded spelling; a case-sensitive file
// system can hold several names that fold alike.
class Listing {
 public:
  void Add(std::string_view name) {
    std::vector<std::string>& alike = names_[FoldedName(name)];
    for (const std::string& known : alike)
      if (known == name) return;
    alike.emplace_back(name);
  }
  void Remove(std::string_view name) {
    auto it = names_.find(FoldedName(name));
    if (it == names_.end()) return;
    std::erase(it->second, name);
    if (it->second.empty()) names_.erase(it);
  }
  // The first in NTFS order of the names that fold like `name` and exist
  // in `folder` now: names the listing holds are checked on disk, since a
  // listing may keep a name that has gone.
  bool Find(const std::string& folder, std::string_view name,
            std::string& found) {
    auto it = names_.find(FoldedName(name));
    if (it == names_.end()) return false;
    std::vector<std::string>& alike = it->second;
    std::erase_if(alike, [&](const std::string& known) {
      struct stat st;
      return ::lstat(Join(folder, known).c_str(), &st) != 0 && errno == ENOENT;
    });
    if (alike.empty()) {
      names_.erase(it);
      return false;
    }
    const std::string* first = &alike.front();
    for (const std::string& other : alike)
      if (NtfsLess(other, *first)) first = &other;
    found = *first;
    return true;
  }

 private:
  std::unordered_map<std::string, std::vector<std::string>> names_;
};

bool ReadListing(const std::string& folder, Listing& listing) {
  FolderHandle dir = OpenFolder(folder);
  if (!dir) return false;
  while (dirent* e = ::readdir(dir.get())) {
    std::string_view name = e->d_name;
    if (name != "." && name != "..") listing.Add(name);
  }
  return true;
}

// One folder read for one lookup: what every lookup does without listings.
Lookup ScanFolder(const std::string& folder, std::string_view name,
                  std::string& found) {
  FolderHandle dir = OpenFolder(folder);
  if (!dir) return Lookup::kNoFolder;
  std::string folded = FoldedName(name);
  bool any = false;
  while (dirent* e = ::readdir(dir.get())) {
    std::string_view entry = e->d_name;
    if (entry.size() != folded.size() || FoldedName(entry) != folded) continue;
    if (!any || NtfsLess(entry, found)) found = entry;
    any = true;
  }
  return any ? Lookup::kFound : Lookup::kAbsent;
}

#if defined(__linux__)

// Few folders are walked at once; the least recently used listing goes
// first, so memory stays bounded however many folders a run touches.
constexpr std::size_t kMaxListings = 8;
constexpr std::uint32_t kWatchedChanges =
    IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE_SELF |
    IN_MOVE_SELF | IN_ONLYDIR;

struct Change {
  int watch;
  std::uint32_t mask, cookie;
  std::string name;
};

bool IsMove(const Change& from, const Change& to) {
  return (from.mask & IN_MOVED_FROM) && (to.mask & IN_MOVED_TO) &&
         from.cookie == to.cookie;
}

}  // namespace

class FolderListings::Watcher {
 public:
  ~Watcher() {
    if (fd_ >= 0) ::close(fd_);
  }

  // False when this folder cannot be watched for another reason than being
  // missing: the caller reads it instead.
  bool Find(const std::string& folder, std::string_view name, Lookup& result,
            std::string& found) {
    if (fd_ == kNotOpened) {
      fd_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
      if (fd_ < 0) fd_ = kUnavailable;
    }
    if (fd_ < 0) return false;
    const int savedErrno = errno;
    int watch = ::inotify_add_watch(fd_, folder.empty() ? "." : folder.c_str(),
                                    kWatchedChanges);
    if (watch < 0) {
      const bool missing = errno == ENOENT || errno == ENOTDIR;
      errno = savedErrno;
      result = Lookup::kNoFolder;
      return missing;
    }
    // Changes made before the watch existed are in the listing read below;
    // those made since are queued, and the queue is applied first.
    ApplyQueuedChanges();
    auto it = listings_.find(watch);
    if (it == listings_.end()) {
      Watched fresh;
      try {
        if (!ReadListing(folder, fresh.listing)) {
          ::inotify_rm_watch(fd_, watch);
          errno = savedErrno;
          result = Lookup::kNoFolder;
          return true;
        }
        it = listings_.emplace(watch, std::move(fresh)).first;
      } catch (...) {
        ::inotify_rm_watch(fd_, watch);
        throw;
      }
      ForgetLeastRecentlyUsed(watch);
    }
    it->second.lastUse = ++useClock_;
    result = it->second.listing.Find(folder, name, found) ? Lookup::kFound
                                                          : Lookup::kAbsent;
    errno = savedErrno;
    return true;
  }

  // See FolderListings::Release; a later Find opens a new descriptor.
  int Release() noexcept {
    listings_.clear();
    if (fd_ < 0) return -1;
    const int fd = fd_;
    fd_ = kNotOpened;
    return fd;
  }

 private:
  static constexpr int kNotOpened = -2;
  static constexpr int kUnavailable = -1;

  struct Watched {
    Listing listing;
    std::uint64_t lastUse = 0;
  };

  void ApplyQueuedChanges() {
    std::vector<Change> changes;
    alignas(inotify_event) char buffer[16384];
    // A read returns every queued change that fits, so one that left room
    // for the largest change has emptied the queue.
    constexpr ssize_t kRoomForAnother =
        sizeof buffer - (sizeof(inotify_event) + NAME_MAX + 1);
    for (;;) {
      ssize_t n = ::read(fd_, buffer, sizeof buffer);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;  // EAGAIN: the queue is empty
      for (ssize_t at = 0; at < n;) {
        const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
        at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        changes.push_back({event->wd, event->mask, event->cookie,
                           event->len > 0 ? event->name : ""});
      }
      if (n < kRoomForAnother) break;
    }
    for (std::size_t i = 0; i < changes.size(); ++i) {
      const Change& change = changes[i];
      if (change.mask & IN_Q_OVERFLOW) {
        // Changes were lost: every listing reads its folder again.
        ForgetAll();
      } else if (i + 1 < changes.size() && IsMove(change, changes[i + 1])) {
        // A rename reports its two halves one after the other. Two renames
        // that trade the same two names are what exchanging two entries
        // reports (as our profile writes do): both names stay. Should they
        // have been two real renames, the listing holds one name too many,
        // which a lookup checks before trusting it.
        const Change& to = changes[i + 1];
        if (i + 3 < changes.size() && IsMove(changes[i + 2], changes[i + 3]) &&
            changes[i + 2].watch == to.watch &&
            changes[i + 2].name == to.name &&
            changes[i + 3].watch == change.watch &&
            changes[i + 3].name == change.name) {
          Add(change.watch, change.name);
          Add(to.watch, to.name);
          i += 3;
        } else {
          Remove(change.watch, change.name);
          Add(to.watch, to.name);
          i += 1;
        }
      } else if (change.mask & (IN_IGNORED | IN_DELETE_SELF | IN_MOVE_SELF)) {
        Forget(change.watch, !(change.mask & IN_IGNORED));
      } else if (change.mask & (IN_CREATE | IN_MOVED_TO)) {
        Add(change.watch, change.name);
      } else if (change.mask & (IN_DELETE | IN_MOVED_FROM)) {
        Remove(change.watch, change.name);
      }
    }
  }

  void Add(int watch, std::string_view name) {
    auto it = listings_.find(watch);
    if (it != listings_.end()) it->second.listing.Add(name);
  }
  void Remove(int watch, std::string_view name) {
    auto it = listings_.find(watch);
    if (it != listings_.end()) it->second.listing.Remove(name);
  }
  // The folder itself went away (or moved): its listing is read afresh
  // wherever a lookup next finds a folder.
  void Forget(int watch, bool stillWatched) {
    auto it = listings_.find(watch);
    if (it == listings_.end()) return;
    if (stillWatched) ::inotify_rm_watch(fd_, watch);
    listings_.erase(it);
  }

  void ForgetLeastRecentlyUsed(int keep) {
    while (listings_.size() > kMaxListings) {
      auto oldest = listings_.end();
      for (auto it = listings_.begin(); it != listings_.end(); ++it)
        if (it->first != keep && (oldest == listings_.end() ||
                                  it->second.lastUse < oldest->second.lastUse))
          oldest = it;
      ::inotify_rm_watch(fd_, oldest->first);
      listings_.erase(oldest);
    }
  }

  void ForgetAll() {
    for (const auto& [watch, watched] : listings_)
      ::inotify_rm_watch(fd_, watch);
    listings_.clear();
  }

  int fd_ = kNotOpened;
  std::unordered_map<int, Watched> listings_;
  std::uint64_t useClock_ = 0;
};

#else

}  // namespace

class FolderListings::Watcher {};

#endif

FolderListings::FolderListings() {
#if defined(__linux__)
  watcher_ = std::make_unique<Watcher>();
#endif
}

FolderListings::~FolderListings() = default;

int FolderListings::Release() noexcept {
#if defined(__linux__)
  return watcher_->Release();
#else
  return -1;
#endif
}

Lookup FolderListings::FindEntryIgnoringCase(const std::string& folder,
                                             std::string_view name,
                                             std::string& found) {
#if defined(__linux__)
  Lookup result = Lookup::kNoFolder;
  if (watcher_->Find(folder, name, result, found)) return result;
#endif
  return ScanFolder(folder, name, found);
}

}  // namespace platform::posix
