// Case-insensitive path resolution and wildcard matching for game folders
// that come from Windows.
#include "platform/posix/path_resolution.h"

#include <sys/stat.h>

#include <algorithm>

namespace platform::posix {
namespace {

bool Exists(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0;
}

// `path` ("/" separators), which does not exist as spelled, spelled as on
// disk. The name is first looked up in its folder as given, so a missing
// name in an existing folder costs one lookup; a missing folder is resolved
// the same way first. `resolving` ends true when the result names an
// existing entry, false from the first component that exists in no case
// on; later components are kept as given.
std::string ResolveMissing(FolderListings& listings, const std::string& path,
                           bool& resolving) {
  resolving = true;
  const std::size_t slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? std::string()
                             : slash == 0               ? std::string("/")
                                                        : path.substr(0, slash);
  const std::string_view name =
      std::string_view(path).substr(slash == std::string::npos ? 0 : slash + 1);
  const bool plainName = !name.empty() && name != "." && name != "..";
  std::string actual;
  if (plainName) {
    switch (listings.FindEntryIgnoringCase(folder, name, actual)) {
      case Lookup::kFound:
        return Join(folder, actual);
      case Lookup::kAbsent:
        resolving = false;
        return path;
      case Lookup::kNoFolder:
        break;
    }
  }
  if (folder.empty() || Exists(folder)) {
    // An unreadable folder, or a step that needs no lookup.
    if (plainName) resolving = false;
    return path;
  }
  const std::string resolved = ResolveMissing(listings, folder, resolving);
  std::string candidate = Join(resolved, name);
  if (!resolving || !plainName || Exists(candidate)) return candidate;
  if (listings.FindEntryIgnoringCase(resolved, name, actual) == Lookup::kFound)
    return Join(resolved, actual);
  resolving = false;
  return candidate;
}

}  // namespace

std::string_view FolderOf(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string_view::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string Join(const std::string& folder, std::string_view name) {
  std::string path = folder;
  if (!path.empty() && path.back() != '/') path += '/';
  path += name;
  return path;
}

std::string ResolvePath(FolderListings& listings, std::string_view path,
                        bool* found) {
  std::string unix(path);
  std::replace(unix.begin(), unix.end(), '\\', '/');
  if (found) *found = true;
  if (unix.empty() || Exists(unix)) return unix;
  bool resolving = true;
  std::string resolved = ResolveMissing(listings, unix, resolving);
  if (found) *found = resolving;
  return resolved;
}

}  // namespace platform::posix
