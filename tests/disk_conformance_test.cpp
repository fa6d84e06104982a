// The rules every Disk follows, checked on each: the system's own backend in
// a temporary folder, and the in-memory disk the other tests stand on, so
// that a test passing on the one means the same on the other.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/disk.h"
#include "platform/name_matching.h"
#include "platform/system_disk.h"
#include "support/failure_kind.h"
#include "support/fault_disk.h"
#include "support/folder_contents.h"
#include "support/memory_disk.h"
#include "support/scratch_folder.h"

#if defined(_WIN32)
#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#else
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {
namespace fs = std::filesystem;
using platform::Entry;
using platform::EntryKind;
using platform::FailureKind;
using platform::FileStamp;
using platform::Status;
using testing_support::MemoryDisk;
using testing_support::ScratchFolder;

constexpr EntryKind kFile = EntryKind::kFile;
constexpr EntryKind kFolder = EntryKind::kFolder;
constexpr EntryKind kOther = EntryKind::kOther;

// A folder on one kind of disk where a test makes its entries, and how it
// makes and inspects them behind the disk's back. Relative names use "/".
class DiskPlace {
 public:
  virtual ~DiskPlace() = default;
  virtual platform::Disk& disk() = 0;
  // `relative` as the disk takes it, every separator a "\".
  virtual std::string Path(std::string_view relative) const = 0;
  virtual void WriteFile(std::string_view relative, std::string_view bytes) = 0;
  virtual void MakeFolder(std::string_view relative) = 0;
  virtual std::string FileText(std::string_view relative) = 0;
  // The names a folder holds, "." and ".." left out, sorted by their bytes.
  virtual std::vector<std::string> Names(std::string_view folder) = 0;
  // False where this disk cannot hold such an entry, or this user cannot
  // make a file read-only for itself: the test is skipped.
  virtual bool MakeDevice(std::string_view relative) = 0;
  virtual bool MakeNameWithBackslash(std::string_view folder,
                                     std::string_view name) = 0;
  virtual bool MakeReadOnly(std::string_view relative) = 0;
  // Whether a failure gives strerror's reason ("Permission denied"), as
  // the POSIX backend and the in-memory disk do; the Windows backend gives
  // the system's message.
  virtual bool posixReasons() const = 0;
};

class MemoryPlace : public DiskPlace {
 public:
  platform::Disk& disk() override { return disk_; }
  std::string Path(std::string_view relative) const override {
    std::string path = "C:\\Games\\CFS2\\" + std::string(relative);
    std::replace(path.begin(), path.end(), '/', '\\');
    return path;
  }
  void WriteFile(std::string_view relative, std::string_view bytes) override {
    disk_.WriteFile(Path(relative), bytes);
  }
  void MakeFolder(std::string_view relative) override {
    disk_.MakeFolders(Path(relative));
  }
  std::string FileText(std::string_view relative) override {
    return disk_.FileText(Path(relative));
  }
  std::vector<std::string> Names(std::string_view folder) override {
    std::vector<std::string> names = disk_.Names(Path(folder));
    std::sort(names.begin(), names.end());
    return names;
  }
  bool MakeDevice(std::string_view relative) override {
    disk_.MakeDevice(Path(relative));
    return true;
  }
  bool MakeNameWithBackslash(std::string_view, std::string_view) override {
    return false;  // its paths take every "\" for a separator
  }
  bool MakeReadOnly(std::string_view relative) override {
    disk_.SetReadOnly(Path(relative));
    return true;
  }
  bool posixReasons() const override { return true; }

 private:
  MemoryDisk disk_;
};

// The system's backend on a real temporary folder.
class SystemPlace : public DiskPlace {
 public:
  SystemPlace() : disk_(platform::NewSystemDisk()) {}
  ~SystemPlace() override {
#if defined(_WIN32)
    for (const std::string& path : readOnly_)
      ::SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
#elif defined(__linux__)
    if (switchedUser_) {
      const int restored = ::setresuid(0, 0, 0);
      (void)restored;
    }
#endif
  }

  platform::Disk& disk() override { return *disk_; }
  std::string Path(std::string_view relative) const override {
    return scratch_.DiskPath(relative);
  }
  void WriteFile(std::string_view relative, std::string_view bytes) override {
    scratch_.Write(relative, bytes);
  }
  void MakeFolder(std::string_view relative) override {
    scratch_.MakeFolder(relative);
  }
  std::string FileText(std::string_view relative) override {
    return scratch_.Read(relative);
  }
  std::vector<std::string> Names(std::string_view folder) override {
    return testing_support::FilesIn(scratch_.path() / fs::path(folder));
  }
  bool MakeDevice(std::string_view relative) override {
#if defined(_WIN32)
    (void)relative;
    return false;
#else
    return ::mkfifo((scratch_.path() / fs::path(relative)).c_str(), 0644) == 0;
#endif
  }
  bool MakeNameWithBackslash(std::string_view folder,
                             std::string_view name) override {
#if defined(_WIN32)
    (void)folder, (void)name;
    return false;
#else
    std::ofstream(scratch_.path() / fs::path(folder) / fs::path(name)) << "x";
    return true;
#endif
  }
  bool MakeReadOnly(std::string_view relative) override {
    const fs::path file = scratch_.path() / fs::path(relative);
#if defined(_WIN32)
    // Wine keeps the read-only attribute in the Unix permission bits, which
    // root (the CI's user) does not obey.
    if (::GetProcAddress(::GetModuleHandleA("ntdll.dll"), "wine_get_version"))
      return false;
    readOnly_.push_back(file.string());
    return ::SetFileAttributesA(file.string().c_str(),
                                FILE_ATTRIBUTE_READONLY) != 0;
#else
    fs::permissions(file, fs::perms::owner_read | fs::perms::group_read |
                              fs::perms::others_read);
    if (::geteuid() != 0) return true;
#if defined(__linux__)
    // Root writes any file, so root sees the refusal as an ordinary user
    // (nobody) does, in a folder that user may write in, until the place
    // goes; the saved id takes it back to root.
    fs::permissions(scratch_.path(), fs::perms::all);
    switchedUser_ = ::setresuid(65534, 65534, 0) == 0;
    // A temporary folder that user cannot reach would refuse every write.
    return switchedUser_ && ::access(scratch_.path().c_str(), W_OK | X_OK) == 0;
#else
    return false;
#endif
#endif
  }
  bool posixReasons() const override {
#if defined(_WIN32)
    return false;
#else
    return true;
#endif
  }

 private:
  ScratchFolder scratch_;
  std::unique_ptr<platform::Disk> disk_;
#if defined(_WIN32)
  std::vector<std::string> readOnly_;
#else
  bool switchedUser_ = false;
#endif
};

struct DiskKind {
  const char* name;
  std::function<std::unique_ptr<DiskPlace>()> make;
};

void PrintTo(const DiskKind& kind, std::ostream* out) { *out << kind.name; }

class DiskConformanceTest : public testing::TestWithParam<DiskKind> {
 protected:
  void SetUp() override { place_ = GetParam().make(); }

  platform::Disk& disk() { return place_->disk(); }
  std::string Path(std::string_view relative) const {
    return place_->Path(relative);
  }
  // A failure of `kind`, which every disk gives alike, with strerror's
  // reason where the disk gives that. A system's backend may add the usual
  // cure on a second line; its own suite checks that.
  void ExpectFailure(const Status& status, FailureKind kind,
                     const char* posixReason) {
    ASSERT_FALSE(status.ok());
    EXPECT_EQ(status.kind(), kind) << status.text();
    const std::string reason =
        status.text().substr(0, status.text().find('\n'));
    if (place_->posixReasons())
      EXPECT_EQ(reason, posixReason);
    else
      EXPECT_FALSE(reason.empty());
  }
  std::vector<Entry> Listed(std::string_view relative) {
    return disk().List(Path(relative));
  }

  std::unique_ptr<DiskPlace> place_;
};

TEST_P(DiskConformanceTest, EveryComponentIsFoundIgnoringLetterCase) {
  place_->WriteFile("Objects_DP/BUNKER.DP", "bunker");
  place_->WriteFile("Ships/Yamato/Yamato.DP", "yamato");
  struct Case {
    const char* spelled;
    const char* bytes;  // null: there is no such file
    const char* name;   // as the folder spells it
  } cases[] = {
      {"objects_dp/bunker.dp", "bunker", "BUNKER.DP"},
      {"OBJECTS_DP/Bunker.Dp", "bunker", "BUNKER.DP"},
      {"SHIPS/yamato/YAMATO.dp", "yamato", "Yamato.DP"},
      {"ships/YAMATO/../../Objects_DP/./bunker.DP", "bunker", "BUNKER.DP"},
      {"objects_dp/tower.dp", nullptr, nullptr},
      {"missing/bunker.dp", nullptr, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.spelled);
    const std::string path = Path(c.spelled);
    std::string bytes;
    FileStamp stamp;
    if (c.bytes) {
      ASSERT_TRUE(disk().Read(path, bytes).ok());
      EXPECT_EQ(bytes, c.bytes);
      EXPECT_TRUE(disk().Exists(path));
      EXPECT_TRUE(disk().CanRead(path));
      EXPECT_TRUE(disk().Stamp(path, stamp));
      EXPECT_EQ(disk().List(path), (std::vector<Entry>{{c.name, kFile}}));
    } else {
      ExpectFailure(disk().Read(path, bytes), FailureKind::kNotFound,
                    "No such file or directory");
      EXPECT_FALSE(disk().Exists(path));
      EXPECT_FALSE(disk().CanRead(path));
      EXPECT_FALSE(disk().Stamp(path, stamp));
      EXPECT_EQ(disk().List(path), std::vector<Entry>{});
    }
  }
}

// Windows would act on the one file whatever the spelling; a case-sensitive
// file system would make a second one beside it.
TEST_P(DiskConformanceTest, WritesActOnTheEntryInItsOwnCase) {
  place_->WriteFile("Objects_DP/BUNKER.DP", "old");
  place_->WriteFile("source.dp", "copied");
  ASSERT_TRUE(disk().Replace(Path("objects_dp/bunker.dp"), "replaced").ok());
  EXPECT_EQ(place_->FileText("Objects_DP/BUNKER.DP"), "replaced");
  ASSERT_TRUE(
      disk().Copy(Path("SOURCE.DP"), Path("OBJECTS_DP/Bunker.dp")).ok());
  EXPECT_EQ(place_->FileText("Objects_DP/BUNKER.DP"), "copied");
  ASSERT_TRUE(disk().MakeFolder(Path("OBJECTS_DP")).ok());
  // A new name in a folder spelled otherwise is made as the caller spells
  // it, in that folder.
  ASSERT_TRUE(disk().Replace(Path("objects_dp/Tower.dp"), "tower").ok());
  ASSERT_TRUE(disk().MakeFolder(Path("OBJECTS_DP/Sub")).ok());
  EXPECT_EQ(place_->Names("Objects_DP"),
            (std::vector<std::string>{"BUNKER.DP", "Sub", "Tower.dp"}));
  ASSERT_TRUE(disk().Remove(Path("objects_dp/TOWER.DP")).ok());
  EXPECT_EQ(place_->Names("Objects_DP"),
            (std::vector<std::string>{"BUNKER.DP", "Sub"}));
  EXPECT_EQ(place_->Names(""),
            (std::vector<std::string>{"Objects_DP", "source.dp"}));
}

TEST_P(DiskConformanceTest, ListsByPatternInNtfsOrder) {
  // Made in an order unlike the listed one.
  for (const char* name : {"b.dp", "A_B.dp", "AAB.dp", "a.DP", "c.cdp",
                           "notes.txt", "ship", ".hidden"})
    place_->WriteFile(std::string("objects_dp/") + name, "x");
  place_->MakeFolder("objects_dp/yamato");
  place_->MakeFolder("objects_dp/x.dp");
  struct Case {
    const char* pattern;
    std::vector<Entry> entries;
  } cases[] = {
      // "_" sorts after the letters once they are folded to upper case; a
      // folder whose name matches is listed as a folder.
      {"objects_dp/*.dp",
       {{"a.DP", kFile},
        {"AAB.dp", kFile},
        {"A_B.dp", kFile},
        {"b.dp", kFile},
        {"x.dp", kFolder}}},
      {"OBJECTS_DP/*.",
       {{".", kFolder}, {"..", kFolder}, {"ship", kFile}, {"yamato", kFolder}}},
      {"Objects_Dp/*.CDP", {{"c.cdp", kFile}}},
      {"objects_dp/NOTES.TXT", {{"notes.txt", kFile}}},
      {"objects_dp/YAMATO", {{"yamato", kFolder}}},
      {"objects_dp/*.mis", {}},
      {"objects_dp/missing.dp", {}},
      {"missing/*.dp", {}},
      {"objects_dp/ship/*.dp", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pattern);
    EXPECT_EQ(Listed(c.pattern), c.entries);
  }
}

TEST_P(DiskConformanceTest, ADeviceIsListedButNeverRead) {
  place_->WriteFile("objects_dp/a.dp", "x");
  if (!place_->MakeDevice("objects_dp/pipe.dp"))
    GTEST_SKIP() << "this disk holds no devices";
  EXPECT_EQ(Listed("objects_dp/*.dp"),
            (std::vector<Entry>{{"a.dp", kFile}, {"pipe.dp", kOther}}));
  const std::string pipe = Path("OBJECTS_DP/PIPE.DP");
  std::string bytes;
  ExpectFailure(disk().Read(pipe, bytes), FailureKind::kNotAFile,
                "Not a regular file");
  FileStamp stamp;
  EXPECT_FALSE(disk().Stamp(pipe, stamp));
  EXPECT_FALSE(disk().CanRead(pipe));
  EXPECT_TRUE(disk().Exists(pipe));
}

// Where a path leads, as the check before a run asks it: a file is named
// below its folder, ".." steps are taken, a missing name is where a write
// would create it, and a name that is no link costs no answer.
TEST_P(DiskConformanceTest, FollowNamesWhereAPathLeads) {
  place_->WriteFile("Objects_DP/bunker.dp", "bunker");
  auto follow = [&](std::string_view relative, bool whole = true) {
    platform::Destination where;
    EXPECT_TRUE(disk().Follow(Path(relative), whole, where).ok()) << relative;
    EXPECT_FALSE(where.link) << relative;
    return where.real;
  };
  const std::string folder = follow("objects_dp");
  ASSERT_FALSE(folder.empty());
  auto below = [&](const std::string& real, std::string_view name) {
    EXPECT_EQ(real.rfind(folder, 0), 0u) << real;
    ASSERT_GT(real.size(), folder.size() + 1) << real;
    EXPECT_NE(std::string("/\\").find(real[folder.size()]), std::string::npos)
        << real;
    EXPECT_EQ(platform::FoldedName(real.substr(folder.size() + 1)),
              platform::FoldedName(name))
        << real;
  };
  const std::string file = follow("OBJECTS_DP/BUNKER.DP");
  below(file, "bunker.dp");
  EXPECT_EQ(follow("objects_dp/../Objects_DP/bunker.dp"), file);
  below(follow("objects_dp/new.dp"), "new.dp");
  EXPECT_EQ(follow("objects_dp/bunker.dp", false), "");
}

// "\" is a separator in every path the program forms: such a name, listed,
// would lead elsewhere ("..\x.dp").
TEST_P(DiskConformanceTest, ANameHoldingABackslashIsNeverListed) {
  place_->WriteFile("objects_dp/a.dp", "x");
  if (!place_->MakeNameWithBackslash("objects_dp", "..\\x.dp"))
    GTEST_SKIP() << "this disk holds no such name";
  EXPECT_EQ(Listed("objects_dp/*.dp"), (std::vector<Entry>{{"a.dp", kFile}}));
  EXPECT_EQ(
      Listed("objects_dp/*"),
      (std::vector<Entry>{{".", kFolder}, {"..", kFolder}, {"a.dp", kFile}}));
}

TEST_P(DiskConformanceTest,
       ReplaceSwapsTheWholeFileAndKeepsOneHoldingTheBytes) {
  const std::string file = Path("objects_dp/a.dp");
  place_->MakeFolder("objects_dp");
  ASSERT_TRUE(disk().Replace(file, "same").ok());
  FileStamp before, after;
  ASSERT_TRUE(disk().Stamp(file, before));
  // The bytes it holds: nothing changes, not even the stamp.
  ASSERT_TRUE(disk().Replace(file, "same").ok());
  ASSERT_TRUE(disk().Stamp(file, after));
  EXPECT_EQ(after, before);
  // The same, compared with the bytes the caller has just read.
  const std::string current = "same";
  ASSERT_TRUE(disk().Replace(file, "same", &current).ok());
  ASSERT_TRUE(disk().Stamp(file, after));
  EXPECT_EQ(after, before);
  // Any other bytes, of the same size or not, replace it.
  for (const char* bytes : {"sane", "same\r\n", "sam", "", "last"}) {
    SCOPED_TRACE(bytes);
    const std::string read = place_->FileText("objects_dp/a.dp");
    ASSERT_TRUE(disk().Replace(file, bytes, &read).ok());
    EXPECT_EQ(place_->FileText("objects_dp/a.dp"), bytes);
    ASSERT_TRUE(disk().Stamp(file, after));
    EXPECT_NE(after, before);
    before = after;
  }
  // No temporary file stays, and none would be listed as a profile.
  EXPECT_EQ(place_->Names("objects_dp"), std::vector<std::string>{"a.dp"});
  EXPECT_EQ(Listed("objects_dp/*.dp"), (std::vector<Entry>{{"a.dp", kFile}}));

  ExpectFailure(disk().Replace(Path("missing/a.dp"), "x"),
                FailureKind::kNotFound, "No such file or directory");
  EXPECT_FALSE(disk().Exists(Path("missing")));
  // A folder is neither replaced nor read.
  ExpectFailure(disk().Replace(Path("objects_dp"), "x"), FailureKind::kNotAFile,
                "Is a directory");
  EXPECT_EQ(Listed("objects_dp"),
            (std::vector<Entry>{{"objects_dp", kFolder}}));
  std::string bytes;
  ExpectFailure(disk().Read(Path("objects_dp"), bytes), FailureKind::kNotAFile,
                "Is a directory");
  EXPECT_FALSE(disk().CanRead(Path("objects_dp")));
  EXPECT_FALSE(disk().Stamp(Path("objects_dp"), after));
}

TEST_P(DiskConformanceTest, CopyReplacesTheDestinationWhole) {
  place_->WriteFile("source.dp", "copied");
  place_->WriteFile("backups/a.dp", "old");
  place_->MakeFolder("backups/folder.dp");
  ASSERT_TRUE(disk().Copy(Path("source.dp"), Path("backups/new.dp")).ok());
  ASSERT_TRUE(disk().Copy(Path("source.dp"), Path("backups/a.dp")).ok());
  EXPECT_EQ(place_->FileText("backups/new.dp"), "copied");
  EXPECT_EQ(place_->FileText("backups/a.dp"), "copied");
  // Given the bytes the caller has read from the source, the same copy.
  place_->WriteFile("backups/a.dp", "old");
  const std::string read = "copied";
  ASSERT_TRUE(disk().Copy(Path("SOURCE.DP"), Path("backups/a.dp"), &read).ok());
  EXPECT_EQ(place_->FileText("backups/a.dp"), "copied");
  EXPECT_EQ(place_->FileText("source.dp"), "copied");

  ExpectFailure(disk().Copy(Path("missing.dp"), Path("backups/a.dp")),
                FailureKind::kNotFound, "No such file or directory");
  ExpectFailure(disk().Copy(Path("backups/folder.dp"), Path("backups/b.dp")),
                FailureKind::kNotAFile, "Is a directory");
  ExpectFailure(disk().Copy(Path("source.dp"), Path("backups/folder.dp")),
                FailureKind::kNotAFile, "Is a directory");
  ExpectFailure(disk().Copy(Path("source.dp"), Path("missing/a.dp")),
                FailureKind::kNotFound, "No such file or directory");
  EXPECT_EQ(place_->Names("backups"),
            (std::vector<std::string>{"a.dp", "folder.dp", "new.dp"}));
  EXPECT_EQ(Listed("backups/folder.dp"),
            (std::vector<Entry>{{"folder.dp", kFolder}}));
}

// Windows will not replace a read-only file, and neither does any disk:
// a file the user made read-only stays as it is, even when the bytes would
// not change.
TEST_P(DiskConformanceTest, AReadOnlyFileIsNeitherReplacedNorCopiedOver) {
  place_->WriteFile("objects_dp/locked.dp", "old");
  place_->WriteFile("source.dp", "new");
  if (!place_->MakeReadOnly("objects_dp/locked.dp"))
    GTEST_SKIP() << "this user cannot make a file read-only for itself";
  const std::string locked = Path("objects_dp/locked.dp");
  ExpectFailure(disk().Replace(locked, "new"), FailureKind::kAccessDenied,
                "Permission denied");
  ExpectFailure(disk().Replace(locked, "old"), FailureKind::kAccessDenied,
                "Permission denied");
  const std::string read = "old";
  ExpectFailure(disk().Replace(locked, "old", &read),
                FailureKind::kAccessDenied, "Permission denied");
  ExpectFailure(disk().Copy(Path("source.dp"), locked),
                FailureKind::kAccessDenied, "Permission denied");
  EXPECT_EQ(place_->FileText("objects_dp/locked.dp"), "old");
  EXPECT_EQ(place_->Names("objects_dp"), std::vector<std::string>{"locked.dp"});
}

TEST_P(DiskConformanceTest, RemoveDeletesFilesAndNeverAFolder) {
  place_->WriteFile("backups/a.dp", "x");
  place_->MakeFolder("backups/objects_dp");
  ASSERT_TRUE(disk().Remove(Path("BACKUPS/A.DP")).ok());
  EXPECT_FALSE(disk().Exists(Path("backups/a.dp")));
  ExpectFailure(disk().Remove(Path("backups/objects_dp")),
                FailureKind::kNotAFile, "Permission denied");
  ExpectFailure(disk().Remove(Path("backups/a.dp")), FailureKind::kNotFound,
                "No such file or directory");
  EXPECT_EQ(place_->Names("backups"), std::vector<std::string>{"objects_dp"});
}

TEST_P(DiskConformanceTest, MakeFolderSucceedsWhereTheNameExists) {
  place_->WriteFile("tolvex/tolvex.ini", "[MAIN]");
  ASSERT_TRUE(disk().MakeFolder(Path("tolvex/Backups")).ok());
  EXPECT_EQ(Listed("tolvex/backups"),
            (std::vector<Entry>{{"Backups", kFolder}}));
  for (const char* existing :
       {"tolvex/Backups", "TOLVEX/BACKUPS", "tolvex/tolvex.ini"}) {
    SCOPED_TRACE(existing);
    EXPECT_TRUE(disk().MakeFolder(Path(existing)).ok());
  }
  EXPECT_EQ(place_->Names("tolvex"),
            (std::vector<std::string>{"Backups", "tolvex.ini"}));
  EXPECT_EQ(place_->FileText("tolvex/tolvex.ini"), "[MAIN]");
  ExpectFailure(disk().MakeFolder(Path("missing/backups")),
                FailureKind::kNotFound, "No such file or directory");
}

// ---- Batches ----------------------------------------------------------------

bool IsTemporaryName(const std::string& name) {
  return name.starts_with("~tolvex-") && name.ends_with(".tmp");
}

std::vector<std::string> Temporaries(const std::vector<std::string>& names) {
  std::vector<std::string> temporaries;
  for (const std::string& name : names)
    if (IsTemporaryName(name)) temporaries.push_back(name);
  return temporaries;
}

// A batch holds its writes until the commit: the files stay as they were
// (their temporaries beside them, under names no wildcard of the program
// lists), a path spelled as staged reads as staged, and the commit puts
// everything in place, the last write of a file winning.
TEST_P(DiskConformanceTest, ABatchPutsItsWritesInPlaceAtTheCommit) {
  place_->WriteFile("objects_dp/a.dp", "old a");
  place_->WriteFile("objects_dp/same.dp", "same");
  place_->WriteFile("source.dp", "copied");
  place_->MakeFolder("backups");
  const std::string a = Path("objects_dp/a.dp");
  disk().BeginBatch();
  ASSERT_TRUE(disk().Replace(a, "new a").ok());
  ASSERT_TRUE(disk().Replace(Path("objects_dp/same.dp"), "same").ok());
  ASSERT_TRUE(disk().Copy(Path("source.dp"), Path("backups/b.dp")).ok());
  ASSERT_TRUE(disk().Replace(Path("tolvex.ini"), "[MAIN]\r\nLAST_SAVE=1").ok());
  ASSERT_TRUE(disk().Replace(Path("tolvex.ini"), "[MAIN]\r\nLAST_SAVE=2").ok());

  EXPECT_EQ(place_->FileText("objects_dp/a.dp"), "old a");
  EXPECT_EQ(Temporaries(place_->Names("objects_dp")).size(), 1u);
  EXPECT_EQ(place_->Names("backups").size(), 1u);
  EXPECT_EQ(Listed("objects_dp/*.dp"),
            (std::vector<Entry>{{"a.dp", kFile}, {"same.dp", kFile}}));
  EXPECT_EQ(Listed("backups/*.dp"), std::vector<Entry>{});
  // Read as staged.
  std::string bytes;
  ASSERT_TRUE(disk().Read(a, bytes).ok());
  EXPECT_EQ(bytes, "new a");
  ASSERT_TRUE(disk().Read(Path("tolvex.ini"), bytes).ok());
  EXPECT_EQ(bytes, "[MAIN]\r\nLAST_SAVE=2");
  EXPECT_TRUE(disk().CanRead(Path("backups/b.dp")));
  EXPECT_TRUE(disk().Exists(Path("tolvex.ini")));
  FileStamp stamp;
  ASSERT_TRUE(disk().Stamp(Path("tolvex.ini"), stamp));
  EXPECT_EQ(stamp.size, std::string("[MAIN]\r\nLAST_SAVE=2").size());
  // A write of what is staged changes nothing; one of what the file held
  // before is a change.
  ASSERT_TRUE(disk().Replace(a, "new a").ok());
  ASSERT_TRUE(disk().Replace(a, "old a").ok());

  std::string failed = "unchanged";
  ASSERT_TRUE(disk().CommitBatch(&failed).ok());
  EXPECT_EQ(failed, "unchanged");
  EXPECT_EQ(place_->FileText("objects_dp/a.dp"), "old a");
  EXPECT_EQ(place_->FileText("backups/b.dp"), "copied");
  EXPECT_EQ(place_->FileText("tolvex.ini"), "[MAIN]\r\nLAST_SAVE=2");
  EXPECT_EQ(place_->Names("objects_dp"),
            (std::vector<std::string>{"a.dp", "same.dp"}));
  EXPECT_EQ(place_->Names("backups"), std::vector<std::string>{"b.dp"});
  // A commit without a batch, and one of an empty batch, do nothing.
  EXPECT_TRUE(disk().CommitBatch(nullptr).ok());
  disk().BeginBatch();
  EXPECT_TRUE(disk().CommitBatch(nullptr).ok());
}

// A second write of a new file in another letter case replaces the first,
// as it would once the first were in place: one file, named as first
// written.
TEST_P(DiskConformanceTest, ANewFileStagedTwiceInTwoCasesIsOneFile) {
  place_->MakeFolder("backups");
  disk().BeginBatch();
  ASSERT_TRUE(disk().Replace(Path("backups/Kongo.dp"), "first").ok());
  ASSERT_TRUE(disk().Replace(Path("backups/KONGO.DP"), "second").ok());
  ASSERT_TRUE(disk().CommitBatch(nullptr).ok());
  EXPECT_EQ(place_->Names("backups"), std::vector<std::string>{"Kongo.dp"});
  EXPECT_EQ(place_->FileText("backups/Kongo.dp"), "second");
}

// A batch begun inside another joins it: only the outer commit puts the
// writes in place. An abandoned batch leaves everything as it was.
TEST_P(DiskConformanceTest, InnerBatchesJoinAndAbandonedOnesLeaveNothing) {
  place_->WriteFile("objects_dp/a.dp", "old");
  disk().BeginBatch();
  disk().BeginBatch();
  ASSERT_TRUE(disk().Replace(Path("objects_dp/a.dp"), "new").ok());
  ASSERT_TRUE(disk().CommitBatch(nullptr).ok());
  EXPECT_EQ(place_->FileText("objects_dp/a.dp"), "old");
  ASSERT_TRUE(disk().CommitBatch(nullptr).ok());
  EXPECT_EQ(place_->FileText("objects_dp/a.dp"), "new");

  disk().BeginBatch();
  ASSERT_TRUE(disk().Replace(Path("objects_dp/a.dp"), "newer").ok());
  ASSERT_TRUE(disk().Replace(Path("objects_dp/b.dp"), "b").ok());
  disk().AbandonBatch();
  EXPECT_EQ(place_->FileText("objects_dp/a.dp"), "new");
  EXPECT_EQ(place_->Names("objects_dp"), std::vector<std::string>{"a.dp"});
  // A DiskBatch left without Commit commits.
  {
    platform::DiskBatch batch(disk());
    ASSERT_TRUE(disk().Replace(Path("objects_dp/a.dp"), "newest").ok());
  }
  EXPECT_EQ(place_->FileText("objects_dp/a.dp"), "newest");
}

// A batch refuses at once what it cannot stage: a file in a missing folder,
// a copy of a missing file; what it staged before still goes in place.
TEST_P(DiskConformanceTest, ABatchRefusesAtOnceWhatCouldNotBePutInPlace) {
  place_->WriteFile("objects_dp/a.dp", "old");
  disk().BeginBatch();
  ASSERT_TRUE(disk().Replace(Path("objects_dp/a.dp"), "new").ok());
  EXPECT_FALSE(disk().Replace(Path("missing/b.dp"), "x").ok());
  EXPECT_FALSE(disk().Copy(Path("missing.dp"), Path("objects_dp/c.dp")).ok());
  ASSERT_TRUE(disk().CommitBatch(nullptr).ok());
  EXPECT_EQ(place_->FileText("objects_dp/a.dp"), "new");
  EXPECT_EQ(place_->Names("objects_dp"), std::vector<std::string>{"a.dp"});
}

// A target the commit could not replace (a read-only file, even one that
// holds the bytes already, or a folder in its place) is found before the
// first rename: the commit puts nothing in place, names that target, says
// why, and leaves no temporary. Staged by a Replace or a Copy alike.
TEST_P(DiskConformanceTest,
       ACommitPutsNothingInPlaceWhenATargetCannotBeReplaced) {
  const struct {
    const char* name;
    bool readOnly;      // x.dp read-only, else a folder
    const char* bytes;  // what the batch writes to it
    bool copy;          // written by Copy rather than Replace
    FailureKind kind;
    const char* reason;
  } cases[] = {
      // Those a user may not be able to make last: the test stops there.
      {"folder in its place", false, "new", false, FailureKind::kNotAFile,
       "Is a directory"},
      {"folder in its place, copied over", false, "new", true,
       FailureKind::kNotAFile, "Is a directory"},
      {"read-only", true, "new", false, FailureKind::kAccessDenied,
       "Permission denied"},
      {"read-only, same bytes", true, "old", false, FailureKind::kAccessDenied,
       "Permission denied"},
      {"read-only, copied over", true, "new", true, FailureKind::kAccessDenied,
       "Permission denied"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    // The target first: making it read-only may make the test another
    // user, who then writes the rest.
    if (c.readOnly) {
      place_->WriteFile("x.dp", "old");
      if (!place_->MakeReadOnly("x.dp"))
        GTEST_SKIP() << "this user cannot make a file read-only for itself";
    } else {
      place_->MakeFolder("x.dp");
    }
    place_->WriteFile("objects_dp/a.dp", "old");
    place_->WriteFile("objects_dp/b.dp", "old");
    place_->WriteFile("objects_dp/source.dp", c.bytes);
    disk().BeginBatch();
    ASSERT_TRUE(disk().Replace(Path("objects_dp/a.dp"), "new").ok());
    {
      const platform::StagedAhead ahead(disk());
      ASSERT_TRUE(disk().Replace(Path("objects_dp/new.dp"), "kept").ok());
    }
    ASSERT_TRUE((c.copy
                     ? disk().Copy(Path("objects_dp/source.dp"), Path("x.dp"))
                     : disk().Replace(Path("x.dp"), c.bytes))
                    .ok());
    ASSERT_TRUE(disk().Replace(Path("objects_dp/b.dp"), "new").ok());
    std::string failed;
    const Status status = disk().CommitBatch(&failed);
    ExpectFailure(status, c.kind, c.reason);
    EXPECT_EQ(failed, Path("x.dp"));
    EXPECT_EQ(place_->FileText("objects_dp/a.dp"), "old");
    EXPECT_EQ(place_->FileText("objects_dp/b.dp"), "old");
    if (c.readOnly) {
      EXPECT_EQ(place_->FileText("x.dp"), "old");
    }
    EXPECT_EQ(place_->Names("objects_dp"),
              (std::vector<std::string>{"a.dp", "b.dp", "source.dp"}));
    EXPECT_EQ(Listed("~tolvex-*.tmp"), std::vector<Entry>{});
    // The batch is over: the next write goes in place at once.
    ASSERT_TRUE(disk().Replace(Path("objects_dp/a.dp"), "later").ok());
    EXPECT_EQ(place_->FileText("objects_dp/a.dp"), "later");
  }
}

// Just before its first rename, the commit finds a file replaced or written
// since the caller read it (the stamp Read gave), hands its bytes now to the
// batch's keeper, and puts what the keeper staged in place with the rest;
// a file still as read is not handed over. A keeper that fails stops the
// commit before anything is in place. Without a keeper, the file is
// replaced as staged.
TEST_P(DiskConformanceTest, ACommitHandsAFileChangedSinceItWasReadToTheKeeper) {
  for (const char* keeperDoes : {"keeps", "fails", "is not set"}) {
    SCOPED_TRACE(keeperDoes);
    SetUp();
    place_->WriteFile("objects_dp/a.dp", "old");
    place_->WriteFile("objects_dp/b.dp", "old");
    place_->MakeFolder("changed");
    std::string readA, readB;
    platform::FileStamp stampA, stampB;
    ASSERT_TRUE(disk().Read(Path("objects_dp/a.dp"), readA, &stampA).ok());
    ASSERT_TRUE(disk().Read(Path("objects_dp/b.dp"), readB, &stampB).ok());
    platform::FileStamp stamped;
    ASSERT_TRUE(disk().Stamp(Path("objects_dp/a.dp"), stamped));
    EXPECT_EQ(stampA, stamped);

    disk().BeginBatch();
    std::vector<std::pair<std::string, std::string>> handed;
    const std::string keeper = keeperDoes;
    if (keeper != "is not set")
      disk().KeepChangedTargets(
          [&](std::string_view spelled, std::string_view bytes) -> Status {
            handed.emplace_back(spelled, bytes);
            if (keeper == "fails") return testing_support::InjectedFault();
            const platform::StagedAhead ahead(disk());
            return disk().Replace(Path("changed/a.dp"), bytes);
          });
    ASSERT_TRUE(
        disk().Replace(Path("objects_dp/a.dp"), "new", &readA, &stampA).ok());
    ASSERT_TRUE(
        disk().Replace(Path("objects_dp/b.dp"), "new", &readB, &stampB).ok());
    // Another program saves an edit meanwhile.
    place_->WriteFile("objects_dp/a.dp", "edited");
    std::string failed;
    const Status status = disk().CommitBatch(&failed);

    if (keeper == "fails") {
      EXPECT_EQ(status.text(), testing_support::kInjectedFault);
      EXPECT_EQ(failed, Path("objects_dp/a.dp"));
      EXPECT_EQ(place_->FileText("objects_dp/a.dp"), "edited");
      EXPECT_EQ(place_->FileText("objects_dp/b.dp"), "old");
    } else {
      ASSERT_TRUE(status.ok()) << status.text();
      EXPECT_EQ(place_->FileText("objects_dp/a.dp"), "new");
      EXPECT_EQ(place_->FileText("objects_dp/b.dp"), "new");
    }
    if (keeper == "is not set") {
      EXPECT_TRUE(handed.empty());
    } else {
      EXPECT_EQ(handed, (std::vector<std::pair<std::string, std::string>>{
                            {Path("objects_dp/a.dp"), "edited"}}));
    }
    EXPECT_EQ(place_->Names("changed"), keeper == "keeps"
                                            ? std::vector<std::string>{"a.dp"}
                                            : std::vector<std::string>{});
    if (keeper == "keeps") {
      EXPECT_EQ(place_->FileText("changed/a.dp"), "edited");
    }
    EXPECT_EQ(place_->Names("objects_dp"),
              (std::vector<std::string>{"a.dp", "b.dp"}));
  }
}

// ---- The lock of a work folder -----------------------------------------

// Two locks of one file conflict whoever takes them, this process included:
// an exclusive one against any other, a shared one against an exclusive one.
// Letting one go frees the file for the next at once.
TEST_P(DiskConformanceTest, LocksConflictExclusiveAgainstAnyShared) {
  using platform::LockMode;
  using platform::LockWait;
  place_->MakeFolder("tolvex");
  const std::string lock = Path("tolvex/tolvex.lck");
  struct Case {
    LockMode held, asked;
    bool busy;
  };
  const Case cases[] = {
      {LockMode::kExclusive, LockMode::kExclusive, true},
      {LockMode::kExclusive, LockMode::kShared, true},
      {LockMode::kShared, LockMode::kExclusive, true},
      {LockMode::kShared, LockMode::kShared, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "held " << static_cast<int>(c.held)
                                    << ", asked " << static_cast<int>(c.asked));
    std::unique_ptr<platform::HeldLock> first, second;
    ASSERT_TRUE(disk().Lock(lock, c.held, LockWait::kNo, first).ok());
    ASSERT_NE(first, nullptr);
    // Spelled in another case, as a work folder found on Windows may be.
    const Status asked =
        disk().Lock(Path("TOLVEX/Tolvex.LCK"), c.asked, LockWait::kNo, second);
    EXPECT_EQ(asked.kind(), c.busy ? platform::FailureKind::kBusy
                                   : platform::FailureKind::kNone);
    EXPECT_EQ(second == nullptr, c.busy);
    first.reset();
    second.reset();
    ASSERT_TRUE(disk().Lock(lock, c.asked, LockWait::kNo, second).ok());
  }
}

// A shared lock never makes the lock file (a look at an install writes
// nothing); an exclusive one needs its folder, and a folder in its place is
// no lock file. Neither failure is a busy lock. No wildcard the program
// lists shows the lock file.
TEST_P(DiskConformanceTest, ALockFileIsMadeOnlyForAnExclusiveLock) {
  using platform::LockMode;
  using platform::LockWait;
  place_->MakeFolder("tolvex");
  std::unique_ptr<platform::HeldLock> held;
  ASSERT_TRUE(disk()
                  .Lock(Path("tolvex/tolvex.lck"), LockMode::kShared,
                        LockWait::kNo, held)
                  .ok());
  EXPECT_NE(held, nullptr);
  EXPECT_EQ(place_->Names("tolvex"), std::vector<std::string>{});
  held.reset();

  const Status missing = disk().Lock(Path("missing/tolvex.lck"),
                                     LockMode::kExclusive, LockWait::kNo, held);
  ExpectFailure(missing, platform::FailureKind::kNotFound,
                "No such file or directory");
  EXPECT_EQ(held, nullptr);
  place_->MakeFolder("tolvex/folder.lck");
  const Status folder = disk().Lock(Path("tolvex/folder.lck"),
                                    LockMode::kExclusive, LockWait::kNo, held);
  EXPECT_FALSE(folder.ok());
  EXPECT_NE(folder.kind(), platform::FailureKind::kBusy);

  ASSERT_TRUE(disk()
                  .Lock(Path("tolvex/tolvex.lck"), LockMode::kExclusive,
                        LockWait::kNo, held)
                  .ok());
  for (const char* pattern :
       {"tolvex/*.dp", "tolvex/*.", "tolvex/~tolvex-*.tmp"}) {
    for (const Entry& entry : Listed(pattern))
      EXPECT_NE(entry.name, "tolvex.lck") << pattern;
  }
}

std::string KindName(const testing::TestParamInfo<DiskKind>& info) {
  return info.param.name;
}

// What a commit leaves when one of its primitives fails, the same on every
// disk: "b" and "d" are staged ahead of "a" and "c", so they go in place
// first. A failed first barrier puts nothing in place; a failed rename
// nothing after it; a failed barrier between those ahead and the rest
// stops before the rest; a failed last barrier leaves every rename made.
// No temporary stays, and the failure names the file of the primitive.
TEST_P(DiskConformanceTest, ACommitWhosePrimitiveFailsLeavesWhatItMade) {
  using Primitive = testing_support::FaultDisk::Primitive;
  const struct {
    const char* name;
    Primitive primitive;
    const char* file;   // the primitive that fails is that of this file
    const char* newer;  // the files in place afterwards
  } cases[] = {
      {"first barrier", Primitive::kTemporariesDurable, "b", ""},
      {"target check", Primitive::kCheckTarget, "c", ""},
      {"rename of one ahead", Primitive::kMoveIntoPlace, "d", "b"},
      {"barrier after those ahead", Primitive::kRenamesDurable, "b", "bd"},
      {"rename of the rest", Primitive::kMoveIntoPlace, "c", "abd"},
      {"last barrier", Primitive::kRenamesDurable, "a", "abcd"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    for (const char* name : {"a", "b", "c", "d"})
      place_->WriteFile(std::string("objects_dp/") + name + ".dp", "old");
    testing_support::FaultDisk faults(disk());
    const std::string end = std::string("/") + c.file + ".dp";
    faults.FailPrimitiveWhen(c.primitive, [&](const std::string& target) {
      return target.ends_with(end);
    });
    faults.BeginBatch();
    for (const char* name : {"a", "b", "c", "d"}) {
      faults.StageAhead(*name == 'b' || *name == 'd');
      ASSERT_TRUE(
          faults.Replace(Path(std::string("objects_dp/") + name + ".dp"), "new")
              .ok());
    }
    faults.StageAhead(false);
    std::string failed;
    const Status status = faults.CommitBatch(&failed);
    ASSERT_FALSE(status.ok());
    EXPECT_EQ(status.text(), "Input/output error (injected)");
    EXPECT_EQ(failed, Path(std::string("objects_dp/") + c.file + ".dp"));
    for (const char* name : {"a", "b", "c", "d"})
      EXPECT_EQ(
          place_->FileText(std::string("objects_dp/") + name + ".dp"),
          std::string(c.newer).find(*name) != std::string::npos ? "new" : "old")
          << name;
    EXPECT_EQ(place_->Names("objects_dp"),
              (std::vector<std::string>{"a.dp", "b.dp", "c.dp", "d.dp"}));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Disks, DiskConformanceTest,
    testing::Values(
        DiskKind{"Memory", [] { return std::make_unique<MemoryPlace>(); }},
        DiskKind{"System", [] { return std::make_unique<SystemPlace>(); }}),
    KindName);

}  // namespace
