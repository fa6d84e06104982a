// The POSIX backend of the seam (Linux, macOS): folders enumerated in NTFS
// order, copies and rewrites that replace files atomically.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/name_matching.h"
#include "platform/platform.h"
#include "platform/posix/path_resolution.h"
#include "platform/seam_internal.h"

namespace platform {
namespace {

using posix::Join;
using posix::ResolvePath;

bool Fail(int error) {
  internal::SetLastError(std::strerror(error));
  errno = error;
  return false;
}

// A pipe, a device or a socket where a file should be: reading one could
// wait for ever (a pipe) or never end (/dev/zero). Windows folders hold none.
bool FailNotAFile(const struct stat& st) {
  if (S_ISDIR(st.st_mode)) return Fail(EISDIR);
  internal::SetLastError("Not a regular file");
  errno = EINVAL;
  return false;
}

// ---- Enumeration ----------------------------------------------------------

// `type` is the kind the folder's listing gave, when it gave one: a large
// folder is then enumerated without a call per entry. Links and unknown
// kinds are looked up, as a link to a folder counts as a folder.
FindData MakeEntry(const std::string& folder, const char* name,
                   unsigned char type = DT_UNKNOWN) {
  FindData data;
  std::snprintf(data.name, sizeof data.name, "%s", name);
  if (type == DT_DIR) {
    data.attrib = kAttribSubdir;
  } else if (type == DT_UNKNOWN || type == DT_LNK) {
    struct stat st;
    std::string full = folder.empty() ? name : folder + "/" + name;
    if (::stat(full.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
      data.attrib = kAttribSubdir;
  }
  return data;
}

// ---- Atomic replacement ---------------------------------------------------

// A symbolic link is replaced by writing the file it points to, so the link
// stays a link.
std::string LinkTarget(const std::string& path) {
  char real[PATH_MAX];
  if (::realpath(path.c_str(), real)) return real;
  // A dangling link: write where it points.
  char target[PATH_MAX];
  ssize_t n = ::readlink(path.c_str(), target, sizeof target - 1);
  if (n <= 0) return path;
  target[n] = '\0';
  if (target[0] == '/') return target;
  std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string(target)
                                    : path.substr(0, slash + 1) + target;
}

// Temporary names start with "~tolvex-" and end in ".tmp": they hold a dot,
// so "*." never lists them, and they never end in ".dp". The process id is
// taken once; a name that exists anyway (a forked child) makes the caller
// try the next number.
std::string TemporaryNameBeside(const std::string& target) {
  static const std::string process = std::to_string(::getpid());
  static std::atomic<unsigned> counter{0};
  std::size_t slash = target.rfind('/');
  std::string name =
      slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
  name += "~tolvex-";
  name += process;
  name += '-';
  name += std::to_string(counter++);
  name += ".tmp";
  return name;
}

bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

// True when the regular file `target`, whose lstat/stat answer is `st`,
// holds exactly `bytes`: rewriting it would change nothing but its times.
bool HoldsExactly(const std::string& target, const struct stat& st,
                  std::string_view bytes) {
  if (!S_ISREG(st.st_mode) ||
      static_cast<std::uint64_t>(st.st_size) != bytes.size())
    return false;
  const int fd = ::open(target.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return false;
  // One byte more than expected, so a file that grew meanwhile differs.
  std::string current(bytes.size() + 1, '\0');
  std::size_t filled = 0;
  for (;;) {
    ssize_t n = ::read(fd, current.data() + filled, current.size() - filled);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    filled += static_cast<std::size_t>(n);
    if (filled == current.size()) break;
  }
  ::close(fd);
  return filled == bytes.size() &&
         std::memcmp(current.data(), bytes.data(), filled) == 0;
}

// Puts the new file in place in one step, so a reader (or a process killed
// midway) sees the old bytes or the new ones. An existing file is exchanged
// with the new one and then removed, rather than renamed over: on ext4 a
// rename over a file starts writing the new file out at once, which makes
// rewriting a few thousand profiles several times slower than copying them.
// Like a plain copy, neither way waits for the disk.
// `known` is lstat's answer for `resolved` when the caller has it;
// `knownMissing` says the caller has just found nothing there. With
// `keepSame`, a file that already holds `bytes` is left as it is.
bool ReplaceAtomically(const std::string& resolved, std::string_view bytes,
                       mode_t newMode, const struct stat* known = nullptr,
                       bool knownMissing = false, bool keepSame = false) {
  std::string target = resolved;
  struct stat st;
  bool exists = !knownMissing;
  if (known)
    st = *known;
  else if (!knownMissing)
    exists = ::lstat(target.c_str(), &st) == 0;
  if (exists && S_ISLNK(st.st_mode)) {
    target = LinkTarget(resolved);
    exists = ::stat(target.c_str(), &st) == 0;
  }
  if (exists) {
    if (S_ISDIR(st.st_mode)) return Fail(EISDIR);
    // Windows will not replace a read-only file, and neither do we, though
    // a rename would: a file the user made read-only stays as it is.
    if (::access(target.c_str(), W_OK) != 0 &&
        (errno == EACCES || errno == EPERM || errno == EROFS))
      return Fail(errno);
    newMode = st.st_mode & 07777;
    if (keepSame && HoldsExactly(target, st, bytes)) return true;
  }
  std::string temporary;
  int fd = -1;
  for (int attempt = 0; fd < 0 && attempt < 100; ++attempt) {
    temporary = TemporaryNameBeside(target);
    fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC,
                newMode);
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) return Fail(errno);
  bool written = WriteAll(fd, bytes);
  int error = errno;
  if (::close(fd) != 0 && written) {
    written = false;
    error = errno;
  }
  if (written && internal::InjectedFault(FaultOp::Rename, target)) {
    ::unlink(temporary.c_str());
    return false;
  }
#if defined(RENAME_EXCHANGE)
  if (written && exists &&
      ::renameat2(AT_FDCWD, temporary.c_str(), AT_FDCWD, target.c_str(),
                  RENAME_EXCHANGE) == 0) {
    ::unlink(temporary.c_str());  // now the old file
    return true;
  }
  // Not supported by this file system, or the file went meanwhile.
#endif
  if (!written || ::rename(temporary.c_str(), target.c_str()) != 0) {
    if (written) error = errno;
    ::unlink(temporary.c_str());
    return Fail(error);
  }
  return true;
}

// Opens `path` for reading; `resolved` becomes the path as on disk. A path
// that exists as spelled, the usual case, needs no resolving. -1 with errno
// set on failure.
int OpenForReading(const char* path, std::string& resolved) {
  resolved = path;
  std::replace(resolved.begin(), resolved.end(), '\\', '/');
  // Non-blocking, so that opening a pipe does not wait for a writer; the
  // reader refuses anything but a regular file.
  int fd = ::open(resolved.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd >= 0 || (errno != ENOENT && errno != ENOTDIR)) return fd;
  const int error = errno;
  std::string spelled = std::move(resolved);
  resolved = ResolvePath(path);
  if (resolved == spelled) {
    errno = error;
    return -1;
  }
  return ::open(resolved.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
}

// Reads the open file `fd` whole and closes it, on every way out (a failed
// allocation included); `mode` gets its permissions.
bool ReadOpened(int fd, std::string& out, mode_t* mode = nullptr) {
  const std::unique_ptr<int, void (*)(int*)> closer(
      &fd, [](int* open) { ::close(*open); });
  struct stat st;
  if (::fstat(fd, &st) != 0) return Fail(errno);
  if (!S_ISREG(st.st_mode)) return FailNotAFile(st);
  if (mode) *mode = st.st_mode & 0777;
  // Straight into the result, asking for one byte more than the file holds:
  // a short read that brings exactly its size is the end, found without one
  // more call. A file that grows meanwhile is read on.
  const std::size_t size = static_cast<std::size_t>(st.st_size);
  out.assign(size + 1, '\0');
  std::size_t filled = 0;
  for (;;) {
    if (filled == out.size()) out.resize(out.size() * 2);
    ssize_t n = ::read(fd, out.data() + filled, out.size() - filled);
    if (n < 0) {
      if (errno == EINTR) continue;
      return Fail(errno);
    }
    const bool shortRead = filled + static_cast<std::size_t>(n) < out.size();
    filled += static_cast<std::size_t>(n);
    if (n == 0 || (shortRead && filled == size)) break;
  }
  out.resize(filled);
  return true;
}

}  // namespace

// ---- Enumeration ----------------------------------------------------------

std::intptr_t _findfirst(const char* pattern, FindData* data) {
  // A wildcard is matched ignoring case anyway: only its folder is resolved.
  std::string spelled = pattern;
  std::replace(spelled.begin(), spelled.end(), '\\', '/');
  const std::size_t last = spelled.rfind('/');
  const bool wildcardPattern =
      spelled.find_first_of("*?", last == std::string::npos ? 0 : last + 1) !=
      std::string::npos;
  bool found = true;
  // A wildcard's folder is opened as spelled first, the usual case, and
  // resolved only when that finds nothing.
  std::string resolved =
      wildcardPattern ? spelled : ResolvePath(pattern, &found);
  std::string folder, wildcard;
  auto split = [&] {
    const std::size_t slash = resolved.rfind('/');
    folder =
        slash == std::string::npos ? std::string() : resolved.substr(0, slash);
    if (slash == 0) folder = "/";
    wildcard =
        slash == std::string::npos ? resolved : resolved.substr(slash + 1);
  };
  split();

  std::vector<FindData> entries;
  if (!wildcardPattern) {
    // A plain name only tests that the entry exists.
    struct stat st;
    if (!found || ::lstat(resolved.c_str(), &st) != 0) return -1;
    entries.push_back(MakeEntry(folder, wildcard.c_str()));
  } else {
    // Closed on every exit, a failed allocation in the loop included.
    std::unique_ptr<DIR, int (*)(DIR*)> dir(
        ::opendir(folder.empty() ? "." : folder.c_str()), ::closedir);
    if (!dir && (errno == ENOENT || errno == ENOTDIR) &&
        last != std::string::npos) {
      resolved = Join(ResolvePath(spelled.substr(0, last == 0 ? 1 : last)),
                      std::string_view(spelled).substr(last + 1));
      split();
      dir.reset(::opendir(folder.c_str()));
    }
    if (!dir) return -1;
    // A name holding "\" cannot be named by any path of the program, which
    // takes "\" for a separator: "..\..\x.dp" would lead out of the
    // folder. No Windows folder holds one; such an entry is not listed.
    while (dirent* e = ::readdir(dir.get()))
      if (std::strchr(e->d_name, '\\') == nullptr &&
          WildcardMatch(wildcard, e->d_name))
        entries.push_back(MakeEntry(folder, e->d_name, e->d_type));
  }
  return internal::OpenEnumeration(std::move(entries), data);
}

// ---- Files and folders ----------------------------------------------------

bool CopyFileA(const char* source, const char* destination, bool failIfExists) {
  bool found = true;
  std::string to = ResolvePath(destination, &found);
  if (internal::InjectedFault(FaultOp::Copy, to)) return false;
  struct stat st;
  if (failIfExists && ::lstat(to.c_str(), &st) == 0) return Fail(EEXIST);
  std::string from;
  int fd = OpenForReading(source, from);
  if (fd < 0) return Fail(errno);
  std::string bytes;
  mode_t mode = 0644;
  if (!ReadOpened(fd, bytes, &mode)) return false;
  return ReplaceAtomically(to, bytes, mode, nullptr, !found);
}

bool ReadFileBytes(const char* path, std::string& out) {
  std::string resolved;
  int fd = OpenForReading(path, resolved);
  const int error = errno;
  if (internal::InjectedFault(FaultOp::Read, resolved)) {
    if (fd >= 0) ::close(fd);
    return false;
  }
  if (fd < 0) return Fail(error);
  return ReadOpened(fd, out);
}

bool ReplaceFileContents(const char* path, std::string_view bytes) {
  // A file rewritten where it is, the usual case, is looked at once.
  std::string resolved = path;
  std::replace(resolved.begin(), resolved.end(), '\\', '/');
  struct stat st;
  const bool spelledExists = ::lstat(resolved.c_str(), &st) == 0;
  if (!spelledExists) resolved = ResolvePath(path);
  if (internal::InjectedFault(FaultOp::Write, resolved)) return false;
  return ReplaceAtomically(resolved, bytes, 0666, spelledExists ? &st : nullptr,
                           false, true);
}

int _mkdir(const char* path) {
  std::string resolved = ResolvePath(path);
  if (internal::InjectedFault(FaultOp::Mkdir, resolved)) {
    errno = EIO;
    return -1;
  }
  if (::mkdir(resolved.c_str(), 0777) == 0) return 0;
  Fail(errno);
  return -1;
}

int remove(const char* path) {
  std::string resolved = ResolvePath(path);
  if (internal::InjectedFault(FaultOp::Remove, resolved)) {
    errno = EIO;
    return -1;
  }
  // Files only, as on Windows: a folder is never removed by this call.
  if (::unlink(resolved.c_str()) == 0) return 0;
  Fail(errno == EISDIR ? EACCES : errno);
  return -1;
}

std::FILE* fopen(const char* path, const char* mode) {
  std::string resolved = ResolvePath(path);
  struct stat st;
  // Windows cannot open a folder as a file; Linux can, and would wait on a
  // pipe for a writer.
  if (::stat(resolved.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
    FailNotAFile(st);
    return nullptr;
  }
  std::string posixMode;
  for (const char* m = mode; *m; ++m)
    if (*m != 't') posixMode += *m;
  std::FILE* file = std::fopen(resolved.c_str(), posixMode.c_str());
  if (!file) Fail(errno);
  return file;
}

int fclose(std::FILE* file) { return std::fclose(file); }

unsigned GetCurrentDirectoryA(unsigned size, char* buffer) {
  std::vector<char> cwd(PATH_MAX + 1);
  if (!::getcwd(cwd.data(), cwd.size())) {
    Fail(errno);
    return 0;
  }
  std::size_t length = std::strlen(cwd.data());
  if (length + 1 > size) return static_cast<unsigned>(length + 1);
  std::memcpy(buffer, cwd.data(), length + 1);
  return static_cast<unsigned>(length);
}

namespace internal {

bool GetFileStamp(const char* path, FileStamp& stamp) {
  // Called before every profile read: a path that exists as spelled, the
  // usual case, costs one call.
  std::string spelled = path;
  std::replace(spelled.begin(), spelled.end(), '\\', '/');
  struct stat st;
  if (::stat(spelled.c_str(), &st) != 0 &&
      ::stat(ResolvePath(path).c_str(), &st) != 0)
    return false;
  if (!S_ISREG(st.st_mode)) return false;
  stamp.device = st.st_dev;
  stamp.inode = st.st_ino;
  stamp.size = static_cast<std::uint64_t>(st.st_size);
  stamp.modified = static_cast<std::uint64_t>(st.st_mtim.tv_sec) * 1000000000u +
                   static_cast<std::uint64_t>(st.st_mtim.tv_nsec);
  stamp.changed = static_cast<std::uint64_t>(st.st_ctim.tv_sec) * 1000000000u +
                  static_cast<std::uint64_t>(st.st_ctim.tv_nsec);
  return true;
}

}  // namespace internal
}  // namespace platform
