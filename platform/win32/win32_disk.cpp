// The Windows backend of the Disk: folders listed in NTFS order, copies and
// rewrites that replace files atomically with MoveFileExA once their bytes
// are durable.
#define NOMINMAX
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#include <winternl.h>

#include "platform/win32/win32_disk.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/name_matching.h"
#include "platform/system_disk.h"
#include "platform/win32/owned_handle.h"
#include "platform/win32/system_text.h"

namespace platform {

namespace win32 {

std::string SystemMessage(unsigned long code) {
  char* text = nullptr;
  DWORD length = ::FormatMessageA(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
          FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, code, MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT),
      reinterpret_cast<char*>(&text), 0, nullptr);
  std::string message =
      length ? std::string(text, length) : "Error " + std::to_string(code);
  if (text) ::LocalFree(text);
  // "Access is denied.\r\n" reads like strerror's "Permission denied" once
  // the line break and the full stop are gone.
  while (!message.empty() && std::strchr(" \t\r\n.", message.back()))
    message.pop_back();
  return message;
}

}  // namespace win32

namespace {

using win32::OwnedHandle;

// ---- Errors ---------------------------------------------------------------

// The system's reason, and the usual cure on a line of its own.
Status Fail(DWORD code) { return win32::ErrorStatus(code); }

// Windows answers "Access is denied" for a folder where a file should be;
// the cure is not that of a read-only file.
Status FailFolderInPlace() { return win32::FolderInPlaceStatus(); }

Status FailLast() { return Fail(::GetLastError()); }

bool AlreadyExists(DWORD code) {
  return code == ERROR_FILE_EXISTS || code == ERROR_ALREADY_EXISTS;
}

// ---- Paths ----------------------------------------------------------------

std::size_t LastSeparator(const std::string& path) {
  return path.find_last_of("\\/");
}

// The folder part of `path`, separator included; "" for a bare name.
std::string FolderOf(const std::string& path) {
  const std::size_t separator = LastSeparator(path);
  return separator == std::string::npos ? std::string()
                                        : path.substr(0, separator + 1);
}

bool IsFolder(const char* path) {
  DWORD attributes = ::GetFileAttributesA(path);
  return attributes != INVALID_FILE_ATTRIBUTES &&
         (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// A temporary file beside a target, deleted on every way out unless it was
// moved into place.
class TemporaryFile {
 public:
  explicit TemporaryFile(std::string path) : path_(std::move(path)) {}
  ~TemporaryFile() {
    if (!moved_) ::DeleteFileA(path_.c_str());
  }
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;

  const char* path() const { return path_.c_str(); }
  void MarkMoved() { moved_ = true; }

 private:
  std::string path_;
  bool moved_ = false;
};

// Opens `path` for its attributes, following a link to what it leads to.
// Attribute access only: a file that another program holds open for
// writing still answers.
HANDLE OpenForAttributes(const char* path) {
  return ::CreateFileA(path, FILE_READ_ATTRIBUTES,
                       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                       nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS,
                       nullptr);
}

// ---- Listing --------------------------------------------------------------

// A link counts as what it leads to; a dangling one, or a device, is
// nothing a profile could be.
EntryKind KindOf(const std::string& folder, const char* name,
                 DWORD attributes) {
  if (attributes & FILE_ATTRIBUTE_DEVICE) return EntryKind::kOther;
  if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) {
    OwnedHandle target(OpenForAttributes((folder + name).c_str()));
    BY_HANDLE_FILE_INFORMATION info;
    if (!target.valid() || !::GetFileInformationByHandle(target.get(), &info))
      return EntryKind::kOther;
    attributes = info.dwFileAttributes;
  }
  return (attributes & FILE_ATTRIBUTE_DIRECTORY) ? EntryKind::kFolder
                                                 : EntryKind::kFile;
}

// ---- Atomic replacement ---------------------------------------------------

// Moves the finished temporary file over the target in one step, and with
// `writeThrough` returns once the move is on the device.
bool MoveInPlace(const char* temporary, const std::string& target,
                 bool writeThrough) {
  return ::MoveFileExA(
             temporary, target.c_str(),
             MOVEFILE_REPLACE_EXISTING |
                 (writeThrough ? MOVEFILE_WRITE_THROUGH : DWORD{0})) != FALSE;
}

Status MoveOver(TemporaryFile& temporary, const std::string& target) {
  if (!MoveInPlace(temporary.path(), target, true)) return FailLast();
  temporary.MarkMoved();
  return Status();
}

// The function `name` of ntdll, as a `Function` pointer; null where this
// system's ntdll lacks it.
template <typename Function>
Function NtdllFunction(const char* name) {
  const HMODULE ntdll = ::GetModuleHandleA("ntdll.dll");
  return ntdll ? reinterpret_cast<Function>(
                     reinterpret_cast<void*>(::GetProcAddress(ntdll, name)))
               : nullptr;
}

// Writes the file `path`'s data out to the device, without its metadata and
// without waiting for the device's cache: NtFlushBuffersFileEx with
// FLUSH_FLAGS_FILE_DATA_ONLY, where ntdll has it. False when it could not,
// for the caller to flush the file whole instead.
bool FlushDataOnly(HANDLE file) {
  using FlushEx = LONG(NTAPI*)(HANDLE, ULONG, PVOID, ULONG, PIO_STATUS_BLOCK);
  static const FlushEx flushEx = NtdllFunction<FlushEx>("NtFlushBuffersFileEx");
  constexpr ULONG kFileDataOnly = 0x1;  // FLUSH_FLAGS_FILE_DATA_ONLY
  IO_STATUS_BLOCK status{};
  return flushEx && flushEx(file, kFileDataOnly, nullptr, 0, &status) >= 0;
}

// Opens a finished temporary to flush it. Flushing needs write access,
// which a read-only file refuses: CopyFileA gives the copy of a read-only
// profile that attribute, so it is lifted for the open, and put back.
HANDLE OpenToFlush(const char* path) {
  const auto open = [path] {
    return ::CreateFileA(path, GENERIC_WRITE,
                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                         nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                         nullptr);
  };
  HANDLE file = open();
  if (file != INVALID_HANDLE_VALUE) return file;
  const DWORD error = ::GetLastError();
  const DWORD attributes = ::GetFileAttributesA(path);
  if (error != ERROR_ACCESS_DENIED || attributes == INVALID_FILE_ATTRIBUTES ||
      !(attributes & FILE_ATTRIBUTE_READONLY) ||
      !::SetFileAttributesA(path, attributes & ~FILE_ATTRIBUTE_READONLY)) {
    ::SetLastError(error);
    return INVALID_HANDLE_VALUE;
  }
  file = open();
  const DWORD opened = ::GetLastError();
  ::SetFileAttributesA(path, attributes);
  ::SetLastError(opened);
  return file;
}

// Flushes the file `path` whole: its data, its metadata, the volume's log
// and the device's cache.
Status FlushWhole(const char* path) {
  OwnedHandle file(OpenToFlush(path));
  if (!file.valid() || !::FlushFileBuffers(file.get())) return FailLast();
  return Status();
}

bool WriteAll(HANDLE file, std::string_view bytes) {
  while (!bytes.empty()) {
    DWORD chunk =
        static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 30));
    DWORD written = 0;
    if (!::WriteFile(file, bytes.data(), chunk, &written, nullptr))
      return false;
    bytes.remove_prefix(written);
  }
  return true;
}

// True when `target` is a file that could be replaced (not read-only) and
// already holds exactly `bytes`: rewriting it would change nothing but its
// times.
bool HoldsExactly(const std::string& target, std::string_view bytes) {
  const DWORD attributes = ::GetFileAttributesA(target.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES ||
      (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY)))
    return false;
  OwnedHandle file(
      ::CreateFileA(target.c_str(), GENERIC_READ,
                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  LARGE_INTEGER size;
  if (!file.valid() || !::GetFileSizeEx(file.get(), &size) ||
      static_cast<std::uint64_t>(size.QuadPart) != bytes.size())
    return false;
  char buffer[65536];
  while (!bytes.empty()) {
    DWORD n = 0;
    if (!::ReadFile(file.get(), buffer, sizeof buffer, &n, nullptr) || n == 0 ||
        n > bytes.size() || std::memcmp(buffer, bytes.data(), n) != 0)
      return false;
    bytes.remove_prefix(n);
  }
  // Nothing more: a file that grew meanwhile differs.
  DWORD more = 0;
  return ::ReadFile(file.get(), buffer, 1, &more, nullptr) && more == 0;
}

HANDLE OpenForReading(std::string_view path) {
  return ::CreateFileA(std::string(path).c_str(), GENERIC_READ,
                       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                       nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
}

// The file index of the open file `file` (what GetFileInformationByHandle
// calls nFileIndexHigh and nFileIndexLow), asked of ntdll itself:
// NtQueryInformationFile with FileInternalInformation. False when it could
// not say.
bool FileIndexOf(HANDLE file, std::uint64_t& index) {
  using QueryFile = LONG(NTAPI*)(HANDLE, PIO_STATUS_BLOCK, PVOID, ULONG, ULONG);
  static const QueryFile queryFile =
      NtdllFunction<QueryFile>("NtQueryInformationFile");
  constexpr ULONG kFileInternalInformation = 6;
  LARGE_INTEGER internal{};  // FILE_INTERNAL_INFORMATION's one member
  IO_STATUS_BLOCK status{};
  if (!queryFile || queryFile(file, &status, &internal, sizeof internal,
                              kFileInternalInformation) < 0)
    return false;
  index = static_cast<std::uint64_t>(internal.QuadPart);
  return true;
}

// The stamp of the open file `file`; false for a folder or a failed call.
// A stamp is only ever compared with another of the same path, so the
// volume is left out (0): GetFileInformationByHandle, the one call that
// names it, asks Wine's mount manager each time, some hundreds of times
// the cost of the calls below.
bool StampOf(HANDLE file, FileStamp& stamp) {
  FILE_BASIC_INFO basic;
  FILE_STANDARD_INFO standard;
  std::uint64_t index = 0;
  if (!::GetFileInformationByHandleEx(file, FileBasicInfo, &basic,
                                      sizeof basic) ||
      (basic.FileAttributes & FILE_ATTRIBUTE_DIRECTORY) ||
      !::GetFileInformationByHandleEx(file, FileStandardInfo, &standard,
                                      sizeof standard))
    return false;
  if (!FileIndexOf(file, index)) {
    ::SetLastError(ERROR_NOT_SUPPORTED);
    return false;
  }
  stamp.device = 0;
  stamp.inode = index;
  stamp.size = static_cast<std::uint64_t>(standard.EndOfFile.QuadPart);
  stamp.modified = static_cast<std::uint64_t>(basic.LastWriteTime.QuadPart);
  stamp.changed = static_cast<std::uint64_t>(basic.ChangeTime.QuadPart);
  return true;
}

// Reads the open file `file` whole; `stamp`, when given, gets its stamp
// before the read.
Status ReadOpened(HANDLE file, std::string& bytes, FileStamp* stamp) {
  if (stamp && !StampOf(file, *stamp)) return FailLast();
  bytes.clear();
  LARGE_INTEGER size;
  if (::GetFileSizeEx(file, &size))
    bytes.reserve(static_cast<std::size_t>(size.QuadPart));
  char buffer[65536];
  for (;;) {
    DWORD n = 0;
    if (!::ReadFile(file, buffer, sizeof buffer, &n, nullptr))
      return FailLast();
    if (n == 0) return Status();
    bytes.append(buffer, n);
  }
}

}  // namespace

// Temporary names start with "~tolvex-" and end in ".tmp": they hold a dot,
// so "*." never lists them, and they never end in ".dp". A name that exists
// anyway (another disk of this process) makes the caller try the next.
std::string Win32Disk::TemporaryNameBeside(const std::string& target) {
  return FolderOf(target) + "~tolvex-" +
         std::to_string(::GetCurrentProcessId()) + "-" +
         std::to_string(nextTemporary_++) + ".tmp";
}

std::string Win32Disk::ReadPath(std::string_view path) const {
  if (const StagedFile* staged = StagedAt(path)) return staged->temporary;
  return std::string(path);
}

void Win32Disk::StageTemporary(const std::string& target, std::string temporary,
                               const FileStamp* currentStamp) {
  StagedFile file{target, target, std::move(temporary)};
  if (currentStamp) {
    file.stamped = true;
    file.read = *currentStamp;
  }
  Stage(std::move(file), FoldedName(target));
}

Status Win32Disk::ReplaceAtomically(const std::string& target,
                                    std::string_view bytes,
                                    const std::string* current,
                                    const FileStamp* currentStamp) {
  const StagedFile* earlier = StagedFor(FoldedName(target));
  if (InBatch()) {
    // A folder or a read-only file is staged all the same, even when it
    // holds these bytes: the commit refuses it before anything is in place
    // (CanReplace).
    const DWORD attributes = ::GetFileAttributesA(target.c_str());
    const bool refused =
        attributes != INVALID_FILE_ATTRIBUTES &&
        (attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY));
    // Compared with what the batch will put there.
    if (!refused && (earlier   ? HoldsExactly(earlier->temporary, bytes)
                     : current ? *current == bytes
                               : HoldsExactly(target, bytes)))
      return Status();
  } else if (IsFolder(target.c_str())) {
    return FailFolderInPlace();
  } else if (current ? *current == bytes : HoldsExactly(target, bytes)) {
    return Status();
  }
  std::string name;
  HANDLE created = INVALID_HANDLE_VALUE;
  DWORD error = ERROR_SUCCESS;
  for (int attempt = 0; created == INVALID_HANDLE_VALUE && attempt < 100;
       ++attempt) {
    name = TemporaryNameBeside(target);
    created = ::CreateFileA(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
    if (created == INVALID_HANDLE_VALUE) {
      error = ::GetLastError();
      if (!AlreadyExists(error)) break;
    }
  }
  OwnedHandle file(created);
  if (!file.valid()) {
    // A folder that takes no new file: the batch cannot finish.
    const Status refused = Fail(error);
    RefuseCommitIfUnwritable(target, refused);
    return refused;
  }
  TemporaryFile temporary(std::move(name));
  if (!WriteAll(file.get(), bytes)) return FailLast();
  // Alone, flushed before the move, so that a crash leaves the old bytes or
  // the new ones, never an empty file under the target's name (a file
  // without bytes has nothing to flush). In a batch, the commit flushes.
  if (!InBatch() && !bytes.empty() && !::FlushFileBuffers(file.get()))
    return FailLast();
  if (!file.Close()) return FailLast();
  if (InBatch()) {
    StageTemporary(target, temporary.path(), currentStamp);
    temporary.MarkMoved();
    return Status();
  }
  if (Status fault = InjectedRenameFault(target); !fault.ok()) return fault;
  return MoveOver(temporary, target);
}

// ---- Paths ----------------------------------------------------------------

Win32Disk::Win32Disk() {
  std::string current;
  if (CurrentDirectory(current).ok() && !current.empty()) {
    if (current.back() != '\\') current += '\\';
    currentFolder_ = std::move(current);
  }
}

std::string Win32Disk::Native(std::string_view path) const {
  // The ANSI calls take at most MAX_PATH characters. A longer path inside
  // the current folder, where the dialog's work folder is, goes relative to
  // it, as the places beside the work folder were always named there.
  if (path.size() < MAX_PATH || currentFolder_.empty() ||
      path.size() <= currentFolder_.size() ||
      platform::_strnicmp(path.data(), currentFolder_.c_str(),
                          currentFolder_.size()) != 0)
    return std::string(path);
  return std::string(path.substr(currentFolder_.size()));
}

// ---- Listing --------------------------------------------------------------

std::vector<Entry> Win32Disk::List(std::string_view pattern) {
  const std::string path = Native(pattern);
  const std::string folder = FolderOf(path);
  const std::string wildcard = path.substr(folder.size());

  std::vector<Entry> entries;
  WIN32_FIND_DATAA found;
  if (wildcard.find_first_of("*?") == std::string::npos) {
    // A plain name lists the entry alone, named as the folder spells it.
    OwnedHandle find(::FindFirstFileA(path.c_str(), &found), ::FindClose);
    if (!find.valid()) return entries;
    entries.push_back(
        {found.cFileName,
         KindOf(folder, found.cFileName, found.dwFileAttributes),
         (found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0});
    return entries;
  }
  // Windows' own matching also tries each entry's short 8.3 name, and
  // some file systems list entries in any order: every entry is read, then
  // selected and sorted here.
  OwnedHandle find(::FindFirstFileA((folder + "*").c_str(), &found),
                   ::FindClose);
  if (!find.valid()) return entries;
  do {
    if (WildcardMatch(wildcard, found.cFileName))
      entries.push_back(
          {found.cFileName,
           KindOf(folder, found.cFileName, found.dwFileAttributes),
           (found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0});
  } while (::FindNextFileA(find.get(), &found));
  find.Close();
  SortInNtfsOrder(entries);
  return entries;
}

bool Win32Disk::Exists(std::string_view path) {
  return ::GetFileAttributesA(ReadPath(Native(path)).c_str()) !=
         INVALID_FILE_ATTRIBUTES;
}

// ---- Files and folders ----------------------------------------------------

bool Win32Disk::CanRead(std::string_view path) {
  OwnedHandle file(OpenForReading(ReadPath(Native(path))));
  return file.valid() && ::GetFileType(file.get()) == FILE_TYPE_DISK;
}

Status Win32Disk::Read(std::string_view path, std::string& bytes,
                       FileStamp* stamp) {
  const std::string native = ReadPath(Native(path));
  OwnedHandle file(OpenForReading(native));
  if (!file.valid()) {
    const DWORD error = ::GetLastError();
    if (error == ERROR_ACCESS_DENIED && IsFolder(native.c_str()))
      return FailFolderInPlace();
    return Fail(error);
  }
  return ReadOpened(file.get(), bytes, stamp);
}

bool Win32Disk::Stamp(std::string_view path, FileStamp& stamp) {
  OwnedHandle file(OpenForAttributes(ReadPath(Native(path)).c_str()));
  return file.valid() && StampOf(file.get(), stamp);
}

Status Win32Disk::Replace(std::string_view path, std::string_view bytes,
                          const std::string* current,
                          const FileStamp* currentStamp) {
  return ReplaceAtomically(Native(path), bytes, current, currentStamp);
}

// `read` is not used: Windows' own copy keeps the source's attributes and
// times, which bytes alone do not carry.
Status Win32Disk::Copy(std::string_view source, std::string_view destination,
                       const std::string* /*read*/) {
  const std::string from = ReadPath(Native(source)),
                    target = Native(destination);
  // In a batch, a folder or a read-only file is refused by the commit.
  if (!InBatch() && IsFolder(target.c_str())) return FailFolderInPlace();
  // Windows' own copy keeps the source's attributes and times; it writes a
  // temporary file beside the destination that then replaces it at once.
  std::string name;
  for (int attempt = 0;; ++attempt) {
    name = TemporaryNameBeside(target);
    if (::CopyFileA(from.c_str(), name.c_str(), TRUE)) break;
    const DWORD error = ::GetLastError();
    if (error == ERROR_ACCESS_DENIED && IsFolder(from.c_str()))
      return FailFolderInPlace();
    if (!AlreadyExists(error) || attempt == 99) {
      const Status failed = Fail(error);
      if (::GetFileAttributesA(from.c_str()) != INVALID_FILE_ATTRIBUTES)
        RefuseCommitIfUnwritable(target, failed);
      return failed;
    }
  }
  TemporaryFile temporary(std::move(name));
  if (InBatch()) {
    StageTemporary(target, temporary.path());
    temporary.MarkMoved();
    return Status();
  }
  // CopyFileA does not wait for the device: flushed before the move.
  if (Status flushed = FlushWhole(temporary.path()); !flushed.ok())
    return flushed;
  if (Status fault = InjectedRenameFault(target); !fault.ok()) return fault;
  return MoveOver(temporary, target);
}

Status Win32Disk::Remove(std::string_view path) {
  // DeleteFileA refuses folders (access denied), as the runtime's remove.
  const std::string file = Native(path);
  if (::DeleteFileA(file.c_str())) return Status();
  const DWORD error = ::GetLastError();
  if (error == ERROR_ACCESS_DENIED && IsFolder(file.c_str()))
    return FailFolderInPlace();
  return Fail(error);
}

Status Win32Disk::MakeFolder(std::string_view path) {
  if (::CreateDirectoryA(Native(path).c_str(), nullptr)) return Status();
  const DWORD error = ::GetLastError();
  if (AlreadyExists(error)) return Status();
  // A folder the batch needs for its files: the batch cannot finish.
  const Status refused = Fail(error);
  RefuseCommitIfUnwritable(Native(path), refused);
  return refused;
}

// ---- Durability -----------------------------------------------------------

Win32Disk::~Win32Disk() { AbandonBatch(); }

namespace {

// The file system of the volume `file` is on, as GetVolumeInformation names
// it ("NTFS", "FAT32", "exFAT"); "" when it cannot say.
std::string FileSystemName(HANDLE file) {
  wchar_t name[MAX_PATH + 1] = {};
  if (!::GetVolumeInformationByHandleW(file, nullptr, 0, nullptr, nullptr,
                                       nullptr, name, MAX_PATH + 1))
    return std::string();
  std::string narrow;
  for (const wchar_t* c = name; *c; ++c)
    narrow += *c < 0x80 ? static_cast<char>(*c) : '?';
  return narrow;
}

}  // namespace

// On NTFS, as git's batch mode does it: before the moves, each temporary's
// data is written out without waiting for the device's cache
// (FLUSH_FLAGS_FILE_DATA_ONLY), then one FlushFileBuffers per volume
// flushes that file whole, the volume's log (which holds every file's sizes
// and allocations, in order) and the device's cache, so that all are
// durable at once. Where ntdll lacks the data-only flush, each temporary is
// flushed whole. On any other volume (FAT32, exFAT: no ordered log), each
// temporary is flushed whole. Each file's volume is noted for the moves.
Status Win32Disk::MakeTemporariesDurable(std::span<StagedFile* const> files,
                                         std::size_t& failed) {
  // The last temporary on each NTFS volume, in the order the volumes come.
  std::vector<StagedFile*> lastOnVolume;
  // Each folder's volume, asked once: under Wine the asking costs some
  // hundreds of times the flush's other calls.
  std::unordered_map<std::string, std::uint64_t> volumeOfFolder;
  for (std::size_t i = 0; i < files.size(); ++i) {
    failed = i;
    OwnedHandle file(OpenToFlush(files[i]->temporary.c_str()));
    if (!file.valid()) return FailLast();
    auto [volume, unasked] =
        volumeOfFolder.try_emplace(FolderOf(files[i]->temporary), 0);
    if (unasked) {
      BY_HANDLE_FILE_INFORMATION info;
      if (!::GetFileInformationByHandle(file.get(), &info)) return FailLast();
      volume->second = info.dwVolumeSerialNumber;
    }
    files[i]->fileSystem = volume->second;
    auto method = barrierMethods_.find(files[i]->fileSystem);
    if (method == barrierMethods_.end())
      method = barrierMethods_
                   .emplace(files[i]->fileSystem,
                            BarrierMethodForVolume(FileSystemName(file.get())))
                   .first;
    if (method->second == BarrierMethod::kEachFile) {
      if (!::FlushFileBuffers(file.get())) return FailLast();
      continue;
    }
    if (!FlushDataOnly(file.get()) && !::FlushFileBuffers(file.get()))
      return FailLast();
    auto last = std::find_if(lastOnVolume.begin(), lastOnVolume.end(),
                             [&](const StagedFile* seen) {
                               return seen->fileSystem == files[i]->fileSystem;
                             });
    if (last == lastOnVolume.end())
      lastOnVolume.push_back(files[i]);
    else
      *last = files[i];
  }
  for (StagedFile* last : lastOnVolume) {
    failed = static_cast<std::size_t>(
        std::find(files.begin(), files.end(), last) - files.begin());
    if (Status s = FlushWhole(last->temporary.c_str()); !s.ok()) return s;
  }
  return Status();
}

bool Win32Disk::WritesThrough(const StagedFile& file) const {
  if (file.lastOfPart) return true;
  const auto method = barrierMethods_.find(file.fileSystem);
  return method != barrierMethods_.end() &&
         method->second == BarrierMethod::kEachFile;
}

// A folder in its place or a read-only file would refuse the move; a file
// another program holds open without sharing it would too. An existing
// target must therefore open for writing (nothing is written); a new one
// goes into the folder its temporary was made in.
Status Win32Disk::CanReplace(const StagedFile& file, FileStamp& now) {
  now = {};
  const DWORD attributes = ::GetFileAttributesA(file.target.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    const DWORD error = ::GetLastError();
    if (error == ERROR_FILE_NOT_FOUND) return Status();
    return Fail(error);
  }
  if (attributes & FILE_ATTRIBUTE_DIRECTORY) return FailFolderInPlace();
  if (attributes & FILE_ATTRIBUTE_READONLY) return Fail(ERROR_ACCESS_DENIED);
  OwnedHandle opened(
      ::CreateFileA(file.target.c_str(), GENERIC_WRITE,
                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!opened.valid()) return FailLast();
  if (!StampOf(opened.get(), now)) return FailLast();
  return Status();
}

Status Win32Disk::ReadTarget(const StagedFile& file, std::string& bytes) {
  OwnedHandle opened(OpenForReading(file.target));
  if (!opened.valid()) return FailLast();
  return ReadOpened(opened.get(), bytes, nullptr);
}

// MOVEFILE_WRITE_THROUGH returns once the move is on the device. On NTFS
// the last move of each part on each volume (see StagedFile::lastOfPart) is
// written through, and the log holds the moves before it in order: those
// ahead are on the device before the rest begin. On other volumes every
// move is.
Status Win32Disk::MoveIntoPlace(const StagedFile& file) {
  if (!MoveInPlace(file.temporary.c_str(), file.target, WritesThrough(file)))
    return FailLast();
  return Status();
}

// The moves were made durable as they were made, unless a failed move left
// a volume's write-through move unmade: the moves made there are flushed
// with the log of their last file.
Status Win32Disk::MakeRenamesDurable(std::span<StagedFile* const> files) {
  std::vector<std::uint64_t> volumes;
  for (std::size_t j = files.size(); j-- > 0;) {
    if (std::find(volumes.begin(), volumes.end(), files[j]->fileSystem) !=
        volumes.end())
      continue;
    volumes.push_back(files[j]->fileSystem);
    if (!WritesThrough(*files[j])) (void)FlushWhole(files[j]->target.c_str());
  }
  return Status();
}

void Win32Disk::RemoveTemporary(const StagedFile& file) noexcept {
  ::DeleteFileA(file.temporary.c_str());
}

// ---- The system's disk ----------------------------------------------------

std::unique_ptr<Disk> NewSystemDisk() { return std::make_unique<Win32Disk>(); }

Status CurrentDirectory(std::string& folder) {
  // Asked for its size first; another thread may change it meanwhile.
  for (int attempt = 0; attempt < 4; ++attempt) {
    const DWORD needed = ::GetCurrentDirectoryA(0, nullptr);
    if (needed == 0) return FailLast();
    std::string buffer(needed, '\0');
    const DWORD length = ::GetCurrentDirectoryA(needed, buffer.data());
    if (length == 0) return FailLast();
    if (length < needed) {
      buffer.resize(length);
      folder = std::move(buffer);
      return Status();
    }
  }
  return Fail(ERROR_INSUFFICIENT_BUFFER);
}

}  // namespace platform
