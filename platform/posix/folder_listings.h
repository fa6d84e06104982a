// Letter-case-blind name lookups in folders, answered from listings that the
// kernel's change notifications keep current, so a walk over a large folder
// reads it once rather than once for every name it looks up.
#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace platform::posix {

enum class Lookup {
  kFound,     // `found` is set
  kAbsent,    // the folder holds no such name
  kNoFolder,  // the folder is missing or cannot be read
};

// The listings one disk keeps (each PosixDisk its own, so nothing is shared
// between instances); not for use from several threads at once.
class FolderListings {
 public:
  FolderListings();
  ~FolderListings();
  FolderListings(const FolderListings&) = delete;
  FolderListings& operator=(const FolderListings&) = delete;

  // Sets `found` to the entry of `folder` ("" for the current directory)
  // that equals `name` ignoring ASCII case; of several, the first in NTFS
  // order, so the choice never depends on the file system.
  Lookup FindEntryIgnoringCase(const std::string& folder, std::string_view name,
                               std::string& found);

  // Forgets every listing and hands over the descriptor that kept them
  // current, for the caller to close (-1 when none is open); the next
  // lookup reads its folder afresh. Closing that descriptor frees its
  // watches, and the kernel waits for a grace period of its own before
  // the close returns: closed beside another wait, the two overlap.
  int Release() noexcept;

 private:
  class Watcher;
  std::unique_ptr<Watcher> watcher_;  // null where there are no notifications
};

}  // namespace platform::posix
