// The Linux backend of the Disk: folders listed in NTFS order, copies and
// rewrites that replace files atomically, and the batch's primitives.
#include "platform/posix/posix_disk.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/vfs.h>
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
#include "platform/posix/path_resolution.h"
#include "platform/posix/system_text.h"
#include "platform/system_disk.h"

namespace platform {
namespace {

using posix::FolderOf;
using posix::Join;

// Why a call failed, as strerror says it ("Permission denied"), and the
// usual cure on a line of its own.
Status Fail(int error) { return posix::ErrorStatus(error); }

// A pipe, a device or a socket where a file should be: reading one could
// wait for ever (a pipe) or never end (/dev/zero). Windows folders hold none.
Status FailNotAFile(const struct stat& st) {
  if (S_ISDIR(st.st_mode)) return Fail(EISDIR);
  return Status::Failure(FailureKind::kNotAFile, "Not a regular file");
}

std::string WithSlashes(std::string_view path) {
  std::string unix(path);
  std::replace(unix.begin(), unix.end(), '\\', '/');
  return unix;
}

// ---- Listing --------------------------------------------------------------

EntryKind KindOf(const struct stat& st) {
  if (S_ISDIR(st.st_mode)) return EntryKind::kFolder;
  if (S_ISREG(st.st_mode)) return EntryKind::kFile;
  return EntryKind::kOther;
}

// `type` is the kind the folder's listing gave, when it gave one: a large
// folder is then listed without a call per entry. Links and unknown kinds
// are looked up, as a link counts as what it leads to; a dangling one is
// nothing a profile could be.
Entry MakeEntry(const std::string& folder, std::string_view name,
                unsigned char type = DT_UNKNOWN) {
  Entry entry{std::string(name), EntryKind::kOther};
  if (type == DT_UNKNOWN) {
    // Whether it is a link too: a file system that gives no kinds costs a
    // call per entry.
    struct stat st;
    if (::lstat(Join(folder, name).c_str(), &st) == 0)
      type = S_ISLNK(st.st_mode)   ? DT_LNK
             : S_ISDIR(st.st_mode) ? DT_DIR
             : S_ISREG(st.st_mode) ? DT_REG
                                   : DT_UNKNOWN;
  }
  entry.link = type == DT_LNK;
  if (type == DT_DIR) {
    entry.kind = EntryKind::kFolder;
  } else if (type == DT_REG) {
    entry.kind = EntryKind::kFile;
  } else if (type == DT_UNKNOWN || type == DT_LNK) {
    struct stat st;
    if (::stat(Join(folder, name).c_str(), &st) == 0) entry.kind = KindOf(st);
  }
  return entry;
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

// open() for reading, leaving the file's access time alone where the
// system allows it (the owner's files, or root): a read that updates it
// dirties the file's inode, which the next barrier then writes out, for
// every profile a run reads. Where O_NOATIME is refused (EPERM: another
// user's file) the file is opened as usual.
// `path` is found from the open folder `folder` when it is relative.
int OpenToRead(const char* path, int flags, int folder = AT_FDCWD) {
#ifdef O_NOATIME
  static std::atomic<bool> refused{false};
  if (!refused.load(std::memory_order_relaxed)) {
    const int fd = ::openat(folder, path, flags | O_NOATIME);
    if (fd >= 0 || errno != EPERM) return fd;
    refused.store(true, std::memory_order_relaxed);
  }
#endif
  return ::openat(folder, path, flags);
}

// True when the regular file `target`, whose lstat/stat answer is `st`,
// holds exactly `bytes`: rewriting it would change nothing but its times.
bool HoldsExactly(const std::string& target, const struct stat& st,
                  std::string_view bytes) {
  if (!S_ISREG(st.st_mode) ||
      static_cast<std::uint64_t>(st.st_size) != bytes.size())
    return false;
  const int fd = OpenToRead(target.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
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
         (filled == 0 ||
          std::memcmp(current.data(), bytes.data(), filled) == 0);
}

// The stamp of a regular file, from its stat answer.
FileStamp StampOf(const struct stat& st) {
  FileStamp stamp;
  stamp.device = st.st_dev;
  stamp.inode = st.st_ino;
  stamp.size = static_cast<std::uint64_t>(st.st_size);
  stamp.modified = static_cast<std::uint64_t>(st.st_mtim.tv_sec) * 1000000000u +
                   static_cast<std::uint64_t>(st.st_mtim.tv_nsec);
  stamp.changed = static_cast<std::uint64_t>(st.st_ctim.tv_sec) * 1000000000u +
                  static_cast<std::uint64_t>(st.st_ctim.tv_nsec);
  return stamp;
}

// Reads the open file `fd` whole and closes it, on every way out (a failed
// allocation included); `seen` gets what fstat said of it, `stamp` its
// stamp as it was before the read.
Status ReadOpened(int fd, std::string& out, struct stat* seen = nullptr,
                  FileStamp* stamp = nullptr) {
  const std::unique_ptr<int, void (*)(int*)> closer(
      &fd, [](int* open) { ::close(*open); });
  struct stat st;
  if (::fstat(fd, &st) != 0) return Fail(errno);
  if (!S_ISREG(st.st_mode)) return FailNotAFile(st);
  if (seen) *seen = st;
  if (stamp) *stamp = StampOf(st);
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
  return Status();
}

// The key of a target that does not exist yet: its folder as on disk and its
// name folded, so that a second write in another letter case finds the
// first.
std::string NewFileKey(const std::string& target) {
  const std::size_t slash = target.rfind('/');
  if (slash == std::string::npos) return FoldedName(target);
  return target.substr(0, slash + 1) + FoldedName(target.substr(slash + 1));
}

}  // namespace

PosixDisk::PosixDisk()
    : readAhead_([](int folder, const char* name, std::string& bytes,
                    struct stat& st) {
        // As a Read finds a file where it is spelled and no link; any other
        // is left to the Read itself.
        const int fd = OpenToRead(
            name, O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW, folder);
        return fd >= 0 && ReadOpened(fd, bytes, &st).ok();
      }),
      process_(std::to_string(::getpid())) {}

PosixDisk::~PosixDisk() { AbandonBatch(); }

std::string PosixDisk::Resolve(std::string_view path, bool* found) {
  return posix::ResolvePath(listings_, path, found);
}

// Temporary names start with "~tolvex-" and end in ".tmp": they hold a dot,
// so "*." never lists them, and they never end in ".dp". The process id is
// taken once; a name that exists anyway (a forked child, another disk of
// this process) makes the caller try the next number.
std::string PosixDisk::TemporaryNameBeside(const std::string& target) {
  std::size_t slash = target.rfind('/');
  std::string name =
      slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
  name += "~tolvex-";
  name += process_;
  name += '-';
  name += std::to_string(nextTemporary_++);
  name += ".tmp";
  return name;
}

Status PosixDisk::WriteTemporary(const std::string& target,
                                 std::string_view bytes, mode_t mode,
                                 std::string& temporary, dev_t& device) {
  int fd = -1;
  for (int attempt = 0; fd < 0 && attempt < 100; ++attempt) {
    temporary = TemporaryNameBeside(target);
    fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC,
                mode);
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) return Fail(errno);
  const bool alone = !InBatch();
  if (!alone) {
    struct stat st;
    device = ::fstat(fd, &st) == 0 ? st.st_dev : 0;
    // The barrier this file system needs, asked of its first temporary.
    if (barrierMethods_.find(device) == barrierMethods_.end()) {
      struct statfs fs;
      barrierMethods_[device] =
          ::fstatfs(fd, &fs) == 0
              ? BarrierMethodForLinuxType(static_cast<std::uint32_t>(fs.f_type))
              : BarrierMethod::kEachFile;
    }
  }
  Status written;
  if (!WriteAll(fd, bytes)) {
    written = Fail(errno);
  } else if (alone && !bytes.empty()) {
    // Alone, outside a batch: flushed before the rename. A file without
    // bytes has nothing to flush (the writing mark). In a batch, the
    // commit's first barrier flushes every temporary at once.
    ++flushCalls_;
    if (::fdatasync(fd) != 0) written = Fail(errno);
  }
  if (::close(fd) != 0 && written.ok()) written = Fail(errno);
  if (!written.ok()) ::unlink(temporary.c_str());
  return written;
}

// An existing target must open for writing: that refuses an immutable
// file even for root, a read-only one for anyone else, and a read-only file
// system; it is opened only once it is known to be a regular file, as
// opening a device could act on it. Nothing is truncated or written. A new
// target's folder must take a new name.
Status PosixDisk::CanReplace(const StagedFile& file, FileStamp& now) {
  now = {};
  struct stat st;
  if (::stat(file.target.c_str(), &st) != 0) {
    if (errno != ENOENT) return Fail(errno);
    // The new files of a folder come one after another (thousands of
    // backup copies in one): its answer is asked once.
    const std::string_view folder = FolderOf(file.target);
    if (folder == writableFolder_) return Status();
    if (::access(std::string(folder).c_str(), W_OK) != 0) return Fail(errno);
    writableFolder_ = folder;
    return Status();
  }
  if (!S_ISREG(st.st_mode)) return FailNotAFile(st);
  const int fd =
      ::open(file.target.c_str(), O_WRONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return Fail(errno);
  ::close(fd);
  now = StampOf(st);
  return Status();
}

Status PosixDisk::ReadTarget(const StagedFile& file, std::string& bytes) {
  const int fd =
      OpenToRead(file.target.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return Fail(errno);
  return ReadOpened(fd, bytes);
}

Status PosixDisk::MoveIntoPlace(const StagedFile& file) {
  // A plain rename over the old file. The exchange with the old file and
  // its removal, used before, kept ext4 from writing the new file out at
  // the rename; now its bytes are durable before, so there is nothing left
  // to write, and an exchange would only cost one more call per file.
  readAhead_.Stop();
  // On a file system made durable whole, the file replaced is held open
  // across the rename and freed by its close on the closing thread.
  // Elsewhere the rename frees it: a FUSE file system may keep a file
  // renamed over while open, under a hidden name of its own. A target the
  // commit's check found absent (a new backup copy) is not looked for.
  int replaced = -1;
  const auto method = barrierMethods_.find(file.fileSystem);
  if (!file.targetAbsent && method != barrierMethods_.end() &&
      method->second == BarrierMethod::kWholeFileSystem)
    replaced = ::open(file.target.c_str(),
                      O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW);
  if (::rename(file.temporary.c_str(), file.target.c_str()) != 0) {
    const int error = errno;
    if (replaced >= 0) ::close(replaced);
    return Fail(error);
  }
  if (replaced >= 0) closing_.Close(replaced);
  return Status();
}

// Puts the new file in place in one step, so a reader (or a process killed
// midway) sees the old bytes or the new ones. In a batch the rename waits
// for CommitBatch; alone, the temporary is flushed first.
// `spelled` is the path as the caller gave it; `known` is lstat's answer
// for `resolved` when the caller has it; `knownMissing` says the caller has
// just found nothing there. With `keepSame`, a file that already holds
// `bytes` (or whose staged replacement does) is left as it is.
Status PosixDisk::ReplaceAtomically(std::string_view spelled,
                                    const std::string& resolved,
                                    std::string_view bytes, mode_t newMode,
                                    const struct stat* known, bool knownMissing,
                                    bool keepSame, const std::string* current,
                                    const FileStamp* currentStamp) {
  lastRead_.valid = false;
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
  if (!exists) {
    // Made earlier in this batch, perhaps in another letter case.
    if (const StagedFile* made = StagedNew(NewFileKey(target)))
      target = made->target;
  }
  const StagedFile* earlier = StagedFor(target);
  // Windows will not replace a read-only file, and neither do we, though
  // a rename would: a file the user made read-only stays as it is, even
  // when it holds the bytes already. In a batch it is staged all the same
  // and the commit refuses it (CanReplace), before anything is in place.
  bool refused = false;
  if (exists) {
    if (S_ISDIR(st.st_mode)) {
      if (!InBatch()) return Fail(EISDIR);
      refused = true;
    } else if (::access(target.c_str(), W_OK) != 0 &&
               (errno == EACCES || errno == EPERM || errno == EROFS)) {
      if (!InBatch()) return Fail(errno);
      refused = true;
    }
    newMode = st.st_mode & 07777;
  }
  if (keepSame && !refused) {
    // Compared with what will be there once the batch is in place.
    if (earlier) {
      struct stat staged;
      if (::stat(earlier->temporary.c_str(), &staged) == 0 &&
          HoldsExactly(earlier->temporary, staged, bytes))
        return Status();
    } else if (exists && (current ? *current == bytes
                                  : HoldsExactly(target, st, bytes))) {
      return Status();
    }
  }
  const bool isNew = !exists && !earlier;
  std::string temporary;
  dev_t device = 0;
  if (Status s = WriteTemporary(target, bytes, newMode, temporary, device);
      !s.ok()) {
    // A folder that takes no new file: the batch cannot finish.
    RefuseCommitIfUnwritable(spelled, s);
    return s;
  }
  StagedFile file{std::string(spelled), target, std::move(temporary),
                  static_cast<std::uint64_t>(device)};
  if (currentStamp) {
    file.stamped = true;
    file.read = *currentStamp;
  }
  if (InBatch()) {
    Stage(std::move(file), target, isNew ? NewFileKey(target) : std::string());
    return Status();
  }
  Status placed = InjectedRenameFault(target);
  if (placed.ok()) placed = MoveIntoPlace(file);
  if (!placed.ok()) RemoveTemporary(file);
  return placed;
}

// Opens `path` for reading; `resolved` becomes the path as on disk. A path
// that exists as spelled, the usual case, needs no resolving; one staged in
// the open batch opens its temporary. -1 with errno set on failure.
int PosixDisk::OpenForReading(std::string_view path, std::string& resolved,
                              bool* asSpelledNoLink) {
  if (asSpelledNoLink) *asSpelledNoLink = false;
  if (const StagedFile* staged = StagedAt(path)) {
    resolved = staged->temporary;
    return OpenToRead(resolved.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  }
  resolved = WithSlashes(path);
  // Non-blocking, so that opening a pipe does not wait for a writer; the
  // reader refuses anything but a regular file. Not through a link at first:
  // a file opened so is no link, and what fstat says of it is what lstat
  // would, which spares a writer of the same path looking again. A link
  // (ELOOP) is opened through.
  int fd = OpenToRead(resolved.c_str(),
                      O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW);
  if (fd >= 0) {
    if (asSpelledNoLink) *asSpelledNoLink = true;
    return fd;
  }
  if (errno == ELOOP)
    fd = OpenToRead(resolved.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd >= 0 || (errno != ENOENT && errno != ENOTDIR)) return fd;
  const int error = errno;
  std::string spelled = std::move(resolved);
  resolved = Resolve(path);
  if (resolved == spelled) {
    errno = error;
    return -1;
  }
  return OpenToRead(resolved.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
}

// ---- Listing --------------------------------------------------------------

std::vector<Entry> PosixDisk::List(std::string_view pattern) {
  // A wildcard is matched ignoring case anyway: only its folder is resolved.
  const std::string spelled = WithSlashes(pattern);
  const std::size_t last = spelled.rfind('/');
  const bool wildcardPattern =
      spelled.find_first_of("*?", last == std::string::npos ? 0 : last + 1) !=
      std::string::npos;
  bool found = true;
  // A wildcard's folder is opened as spelled first, the usual case, and
  // resolved only when that finds nothing.
  std::string resolved = wildcardPattern ? spelled : Resolve(pattern, &found);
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

  std::vector<Entry> entries;
  if (!wildcardPattern) {
    // A plain name lists the entry alone, named as on disk.
    struct stat st;
    if (!found || ::lstat(resolved.c_str(), &st) != 0) return entries;
    entries.push_back(MakeEntry(folder, wildcard,
                                S_ISLNK(st.st_mode)   ? DT_LNK
                                : S_ISDIR(st.st_mode) ? DT_DIR
                                : S_ISREG(st.st_mode) ? DT_REG
                                                      : DT_UNKNOWN));
    return entries;
  }
  // Closed on every exit, a failed allocation in the loop included.
  std::unique_ptr<DIR, int (*)(DIR*)> dir(
      ::opendir(folder.empty() ? "." : folder.c_str()), ::closedir);
  if (!dir && (errno == ENOENT || errno == ENOTDIR) &&
      last != std::string::npos) {
    resolved = Join(Resolve(spelled.substr(0, last == 0 ? 1 : last)),
                    std::string_view(spelled).substr(last + 1));
    split();
    dir.reset(::opendir(folder.c_str()));
  }
  if (!dir) return entries;
  // A name holding "\" cannot be named by any path of the program, which
  // takes "\" for a separator: "..\..\x.dp" would lead out of the folder.
  // No Windows folder holds one; such an entry is not listed.
  while (dirent* e = ::readdir(dir.get()))
    if (std::strchr(e->d_name, '\\') == nullptr &&
        WildcardMatch(wildcard, e->d_name))
      entries.push_back(MakeEntry(folder, e->d_name, e->d_type));
  SortInNtfsOrder(entries);
  return entries;
}

bool PosixDisk::Exists(std::string_view path) {
  if (StagedAt(path)) return true;
  // As spelled first, the usual case: one look; the letter case is
  // resolved only when that finds nothing.
  struct stat st;
  if (::lstat(WithSlashes(path).c_str(), &st) == 0) return true;
  bool found = true;
  const std::string resolved = Resolve(path, &found);
  return found && ::lstat(resolved.c_str(), &st) == 0;
}

// ---- Files and folders ----------------------------------------------------

bool PosixDisk::CanRead(std::string_view path) {
  std::string resolved;
  const int fd = OpenForReading(path, resolved);
  if (fd < 0) return false;
  struct stat st;
  const bool regular = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  ::close(fd);
  return regular;
}

void PosixDisk::WillRead(std::vector<std::string> paths) {
  for (std::string& path : paths) path = WithSlashes(path);
  readAhead_.Start(std::move(paths));
}

Status PosixDisk::Read(std::string_view path, std::string& bytes,
                       FileStamp* stamp) {
  lastRead_.valid = false;
  if (!StagedAt(path)) {
    std::string spelled = WithSlashes(path);
    struct stat st;
    if (readAhead_.Take(spelled, bytes, st)) {
      if (stamp) *stamp = StampOf(st);
      lastRead_.spelled.assign(path);
      lastRead_.resolved = std::move(spelled);
      lastRead_.st = st;
      lastRead_.noLink = true;
      lastRead_.valid = true;
      return Status();
    }
  }
  std::string resolved;
  bool noLink = false;
  const int fd = OpenForReading(path, resolved, &noLink);
  if (fd < 0) return Fail(errno);
  struct stat st;
  Status read = ReadOpened(fd, bytes, &st, stamp);
  if (read.ok() && !StagedAt(path)) {
    lastRead_.spelled.assign(path);
    lastRead_.resolved = std::move(resolved);
    lastRead_.st = st;
    lastRead_.noLink = noLink;
    lastRead_.valid = true;
  }
  return read;
}

// What the last Read said of `path`, when it is the path read last and
// nothing was written since: `st` as stat says it (through a link) or, with
// `needNoLink`, as lstat does. Forgotten once asked.
bool PosixDisk::JustRead(std::string_view path, bool needNoLink,
                         struct stat& st, std::string& resolved) {
  const bool known = lastRead_.valid && lastRead_.spelled == path &&
                     (lastRead_.noLink || !needNoLink);
  lastRead_.valid = false;
  if (!known) return false;
  st = lastRead_.st;
  resolved = std::move(lastRead_.resolved);
  return true;
}

bool PosixDisk::Stamp(std::string_view path, FileStamp& stamp) {
  // Taken before every profile read: a path that exists as spelled, the
  // usual case, costs one call.
  struct stat st;
  if (const StagedFile* staged = StagedAt(path)) {
    if (::stat(staged->temporary.c_str(), &st) != 0) return false;
  } else if (::stat(WithSlashes(path).c_str(), &st) != 0 &&
             ::stat(Resolve(path).c_str(), &st) != 0) {
    return false;
  }
  if (!S_ISREG(st.st_mode)) return false;
  stamp = StampOf(st);
  return true;
}

Status PosixDisk::Replace(std::string_view path, std::string_view bytes,
                          const std::string* current,
                          const FileStamp* currentStamp) {
  // A file rewritten where it is, the usual case, is looked at once; one
  // the caller has just read (`current`) not again.
  std::string resolved;
  struct stat st;
  bool spelledExists = current && JustRead(path, true, st, resolved);
  if (!spelledExists) {
    resolved = WithSlashes(path);
    spelledExists = ::lstat(resolved.c_str(), &st) == 0;
  }
  // A name found in no letter case is new: not looked at a third time.
  bool found = true;
  if (!spelledExists) resolved = Resolve(path, &found);
  return ReplaceAtomically(path, resolved, bytes, 0666,
                           spelledExists ? &st : nullptr, !found, true, current,
                           currentStamp);
}

Status PosixDisk::Copy(std::string_view source, std::string_view destination,
                       const std::string* read) {
  // Asked first: resolving the destination may look at the disk.
  struct stat st;
  std::string readFrom;
  const bool justRead = read && JustRead(source, false, st, readFrom);
  bool found = true;
  const std::string to = Resolve(destination, &found);
  if (read) {
    // Only the permissions are taken from the file, as a copy keeps them:
    // from the read that gave `read`, when it was the last one.
    const StagedFile* staged = StagedAt(source);
    bool seen =
        justRead || (staged ? ::stat(staged->temporary.c_str(), &st) == 0
                            : ::stat(WithSlashes(source).c_str(), &st) == 0);
    if (!seen && !staged && (errno == ENOENT || errno == ENOTDIR))
      seen = ::stat(Resolve(source).c_str(), &st) == 0;
    if (!seen) return Fail(errno);
    if (!S_ISREG(st.st_mode)) return FailNotAFile(st);
    return ReplaceAtomically(destination, to, *read, st.st_mode & 0777, nullptr,
                             !found, false);
  }
  std::string from;
  const int fd = OpenForReading(source, from);
  if (fd < 0) return Fail(errno);
  std::string bytes;
  if (Status read = ReadOpened(fd, bytes, &st); !read.ok()) return read;
  return ReplaceAtomically(destination, to, bytes, st.st_mode & 0777, nullptr,
                           !found, false);
}

Status PosixDisk::Remove(std::string_view path) {
  lastRead_.valid = false;
  readAhead_.Stop();
  const std::string resolved = Resolve(path);
  // Files only, as on Windows: a folder is never removed by this call.
  if (::unlink(resolved.c_str()) == 0) return Status();
  if (errno == EISDIR) return posix::ErrorStatus(EACCES, EISDIR);
  return Fail(errno);
}

Status PosixDisk::MakeFolder(std::string_view path) {
  const std::string resolved = Resolve(path);
  if (::mkdir(resolved.c_str(), 0777) == 0) {
    madeFolders_.insert(resolved);
    return Status();
  }
  if (errno == EEXIST) return Status();
  // A folder the batch needs for its files: the batch cannot finish.
  const Status refused = Fail(errno);
  RefuseCommitIfUnwritable(path, refused);
  return refused;
}

// ---- Durability -----------------------------------------------------------

// Where the file system writes itself out whole (BarrierMethodForLinuxType),
// syncfs on one folder of it: it writes out every dirty page of that file
// system and commits its journal, with the device's cache flushed: one call
// however many files the batch holds. Per-file fdatasync would wait for the
// device once per file; git's batch mode (writeback per file, then fsync of
// one file) is sure only where one fsync commits every file's metadata
// (ext4), not on XFS or btrfs. The cost of syncfs: it also writes out what
// other programs left dirty on that file system. Elsewhere (FUSE, network
// file systems, any type not known), where syncfs may reach nothing, each
// temporary is flushed with fdatasync before the renames, and each folder
// that took a rename with fsync after them (with the folder holding it,
// when this disk made it).
Status PosixDisk::Barrier(std::span<StagedFile* const> files, bool afterRenames,
                          std::size_t& failed) {
  struct Flush {
    std::string path;
    bool wholeFileSystem;
    std::size_t file;  // the index of the file it is for
  };
  std::vector<std::uint64_t> devices;
  std::vector<Flush> flushes;
  for (std::size_t i = 0; i < files.size(); ++i) {
    const StagedFile& file = *files[i];
    const auto known = barrierMethods_.find(file.fileSystem);
    if (known != barrierMethods_.end() &&
        known->second == BarrierMethod::kWholeFileSystem) {
      // One folder per file system: the game's folders and the work folder
      // are normally on one.
      if (std::find(devices.begin(), devices.end(), file.fileSystem) !=
          devices.end())
        continue;
      devices.push_back(file.fileSystem);
      flushes.push_back({std::string(FolderOf(file.temporary)), true, i});
      continue;
    }
    if (!afterRenames) {
      flushes.push_back({file.temporary, false, i});
      continue;
    }
    // The folder that took the rename, and the folder holding it when this
    // disk made it (its own name is durable only once that one is
    // flushed), and so on up.
    std::string folder(FolderOf(file.target));
    for (;;) {
      if (std::none_of(flushes.begin(), flushes.end(), [&](const Flush& flush) {
            return flush.path == folder;
          }))
        flushes.push_back({folder, false, i});
      if (madeFolders_.count(folder) == 0) break;
      folder = std::string(FolderOf(folder));
    }
  }
  int error = 0;
  for (const Flush& flush : flushes) {
    ++flushCalls_;
    const int fd = ::open(flush.path.c_str(), O_RDONLY | O_CLOEXEC);
    bool flushed = false;
    if (fd < 0)
      flushed = false;
    else if (flush.wholeFileSystem)
      flushed = ::syncfs(fd) == 0;
    else if (afterRenames)
      // A file system that cannot flush a folder says EINVAL: its renames
      // are then as durable as it makes them.
      flushed = ::fsync(fd) == 0 || errno == EINVAL;
    else
      flushed = ::fdatasync(fd) == 0;
    if (!flushed && error == 0) {
      error = errno;
      failed = flush.file;
    }
    if (fd >= 0) ::close(fd);
  }
  return error == 0 ? Status() : Fail(error);
}

// Before the renames: the temporaries' bytes and names durable.
Status PosixDisk::MakeTemporariesDurable(std::span<StagedFile* const> files,
                                         std::size_t& failed) {
  failed = 0;
  // A commit's check follows (each one does): its folders are asked afresh.
  writableFolder_.clear();
  return Barrier(files, false, failed);
}

// After the renames: the renames durable.
Status PosixDisk::MakeRenamesDurable(std::span<StagedFile* const> files) {
  // The folder listings are let go, their descriptor closed on a closing
  // thread while the barrier waits: its close waits too (see
  // FolderListings::Release), and a run ends with the commit.
  if (const int fd = listings_.Release(); fd >= 0) closing_.Close(fd);
  std::size_t failed = 0;
  Status durable = Barrier(files, true, failed);
  closing_.Finish();
  return durable;
}

void PosixDisk::RemoveTemporary(const StagedFile& file) noexcept {
  ::unlink(file.temporary.c_str());
}

// ---- The system's disk ----------------------------------------------------

std::unique_ptr<Disk> NewSystemDisk() { return std::make_unique<PosixDisk>(); }

Status CurrentDirectory(std::string& folder) {
  std::vector<char> cwd(PATH_MAX + 1);
  if (!::getcwd(cwd.data(), cwd.size())) return Fail(errno);
  folder = cwd.data();
  return Status();
}

}  // namespace platform
