// Where a path leads on Linux: the links on its way followed, for the check
// that a run writes only inside the game folder and its work folder.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <string>

#include "platform/posix/path_resolution.h"
#include "platform/posix/posix_disk.h"
#include "platform/posix/system_text.h"

namespace platform {
namespace {

// Links followed before a chain counts as a loop, as the kernel counts them.
constexpr int kMostLinks = 40;

// `path` ("/" separators) with every link followed. Where it leads nowhere
// yet, the missing part is taken as where a write would create it: a
// dangling link leads where it points, a missing name into its folder.
Status RealPathOf(const std::string& path, int links, std::string& real) {
  char resolved[PATH_MAX];
  if (::realpath(path.c_str(), resolved)) {
    real = resolved;
    return Status();
  }
  if (errno != ENOENT && errno != ENOTDIR) return posix::ErrorStatus(errno);
  const std::size_t slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? std::string(".")
                             : slash == 0               ? std::string("/")
                                                        : path.substr(0, slash);
  const std::string name =
      slash == std::string::npos ? path : path.substr(slash + 1);
  if (name.empty() || name == "." || name == "..")
    return posix::ErrorStatus(ENOENT);
  struct stat st;
  if (::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
    if (links >= kMostLinks) return posix::ErrorStatus(ELOOP);
    char target[PATH_MAX];
    const ssize_t n = ::readlink(path.c_str(), target, sizeof target - 1);
    if (n <= 0) return posix::ErrorStatus(n < 0 ? errno : ENOENT);
    target[n] = '\0';
    return RealPathOf(
        target[0] == '/' ? std::string(target) : posix::Join(folder, target),
        links + 1, real);
  }
  std::string realFolder;
  if (Status s = RealPathOf(folder, links, realFolder); !s.ok()) return s;
  real = posix::Join(realFolder, name);
  return Status();
}

}  // namespace

Status PosixDisk::Follow(std::string_view path, bool wholePath,
                         Destination& where) {
  where = {};
  // A name that exists as spelled, the usual case, is looked at once.
  std::string resolved(path);
  std::replace(resolved.begin(), resolved.end(), '\\', '/');
  struct stat st;
  bool exists = ::lstat(resolved.c_str(), &st) == 0;
  if (!exists) {
    bool found = true;
    resolved = Resolve(path, &found);
    exists = found && ::lstat(resolved.c_str(), &st) == 0;
  }
  where.link = exists && S_ISLNK(st.st_mode);
  if (!wholePath && !where.link) return Status();
  return RealPathOf(resolved, 0, where.real);
}

}  // namespace platform
