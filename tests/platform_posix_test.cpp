// The POSIX backend on a real temporary folder, for what the rules shared by
// every disk leave out: names that differ only in case, relative paths,
// symbolic links, a file left alone to the inode, the temporary file of a
// replacement that fails, paths shown in the POSIX form, the cures that
// follow a reason and the kinds of failure errno codes are.
#include "platform/posix/posix_disk.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/display_path.h"
#include "platform/posix/system_text.h"
#include "platform/profile_files.h"
#include "platform/system_disk.h"
#include "support/failure_kind.h"
#include "support/folder_contents.h"
#include "support/locked_file.h"
#include "support/scratch_folder.h"

namespace {
namespace fs = std::filesystem;
using platform::Entry;
using platform::EntryKind;
using platform::FailureKind;
using testing_support::Enumerate;
using testing_support::FilesIn;
using testing_support::ScratchFolder;

// A case-sensitive file system can hold names that Windows takes for one:
// they come in NTFS order, equal names by their bytes, and a lookup in
// another case finds the first of them.
TEST(PosixDiskTest, NamesThatFoldAlikeComeByTheirBytes) {
  ScratchFolder scratch;
  for (const char* name : {"b.dp", "B.dp", "a.dp", "A.DP", "AAB.dp", "A_B.dp"})
    scratch.Write(std::string("objects_dp/") + name, name);
  platform::PosixDisk disk;
  EXPECT_EQ(Enumerate(disk, scratch.DiskPath("objects_dp/*.DP")),
            (std::vector<std::string>{"A.DP", "a.dp", "AAB.dp", "A_B.dp",
                                      "B.dp", "b.dp"}));
  std::string bytes;
  ASSERT_TRUE(disk.Read(scratch.DiskPath("OBJECTS_DP/Aab.Dp"), bytes).ok());
  EXPECT_EQ(bytes, "AAB.dp");
  EXPECT_EQ(Enumerate(disk, scratch.DiskPath("objects_dp/a.Dp")),
            std::vector<std::string>{"A.DP"});
  ASSERT_TRUE(disk.Replace(scratch.DiskPath("objects_dp/B.DP"), "new").ok());
  EXPECT_EQ(scratch.Read("objects_dp/B.dp"), "new");
  EXPECT_EQ(scratch.Read("objects_dp/b.dp"), "b.dp");
}

// The program forms absolute paths, but the backend resolves relative ones
// from the current folder as well, ".." steps included.
TEST(PosixDiskTest, RelativePathsStartAtTheCurrentFolder) {
  ScratchFolder scratch;
  scratch.Write("Ships/Yamato/Yamato.DP", "[GUNS.0]\r\nGUN.0=x\r\n");
  scratch.MakeFolder("tolvex");
  const fs::path previous = fs::current_path();
  fs::current_path(scratch.path() / "tolvex");
  std::string current;
  const platform::Status status = platform::CurrentDirectory(current);
  platform::PosixDisk disk;
  platform::ProfileFiles profiles(disk);
  char value[16];
  const unsigned count = profiles.GetPrivateProfileStringA(
      "guns.0", "gun.0", "", value, sizeof value,
      "..\\SHIPS\\yamato\\yamato.dp");
  const bool listed = Enumerate(disk, "..\\ships\\*.") ==
                      std::vector<std::string>{".", "..", "Yamato"};
  const platform::Status replaced = disk.Replace("..\\SHIPS\\New.dp", "n");
  fs::current_path(previous);
  ASSERT_TRUE(status.ok());
  EXPECT_EQ(current, (scratch.path() / "tolvex").string());
  EXPECT_EQ(count, 1u);
  EXPECT_STREQ(value, "x");
  EXPECT_TRUE(listed);
  EXPECT_TRUE(replaced.ok());
  EXPECT_EQ(scratch.Read("Ships/New.dp"), "n");
}

TEST(PosixDiskTest, LinksCountAsWhatTheyLeadToAndAreWrittenThrough) {
  ScratchFolder scratch;
  scratch.Write("real/target.dp", "old");
  scratch.MakeFolder("real/folder.dp");
  const fs::path objects = scratch.path() / "objects_dp";
  fs::create_directories(objects);
  fs::create_symlink(scratch.path() / "real" / "target.dp",
                     objects / "link.dp");
  fs::create_symlink(scratch.path() / "real" / "folder.dp",
                     objects / "folder.dp");
  fs::create_symlink(scratch.path() / "real" / "gone.dp", objects / "gone.dp");
  platform::PosixDisk disk;
  scratch.Write("objects_dp/plain.dp", "p");
  EXPECT_EQ(disk.List(scratch.DiskPath("objects_dp/*.dp")),
            (std::vector<Entry>{{"folder.dp", EntryKind::kFolder, true},
                                {"gone.dp", EntryKind::kOther, true},
                                {"link.dp", EntryKind::kFile, true},
                                {"plain.dp", EntryKind::kFile, false}}));
  EXPECT_EQ(disk.List(scratch.DiskPath("objects_dp/gone.dp")),
            (std::vector<Entry>{{"gone.dp", EntryKind::kOther, true}}));
  ASSERT_TRUE(disk.Replace(scratch.DiskPath("objects_dp/LINK.DP"), "new").ok());
  EXPECT_TRUE(fs::is_symlink(objects / "link.dp"));
  EXPECT_EQ(scratch.Read("real/target.dp"), "new");
  EXPECT_EQ(FilesIn(objects),
            (std::vector<std::string>{"folder.dp", "gone.dp", "link.dp",
                                      "plain.dp"}));
  EXPECT_EQ(FilesIn(scratch.path() / "real"),
            (std::vector<std::string>{"folder.dp", "target.dp"}));
}

// Follow goes through every link of a chain, and through a dangling one to
// where a write would create the file; a loop cannot be followed.
TEST(PosixDiskTest, FollowTakesEveryLinkOfAChain) {
  ScratchFolder scratch;
  scratch.Write("real/target.dp", "x");
  const fs::path objects = scratch.path() / "objects_dp";
  fs::create_directories(objects);
  fs::create_symlink("../real/target.dp", objects / "first.dp");
  fs::create_symlink("first.dp", objects / "chain.dp");
  fs::create_symlink("../real/gone.dp", objects / "gone.dp");
  fs::create_symlink("loop.dp", objects / "loop.dp");
  fs::create_symlink(scratch.path() / "real", scratch.path() / "linked");
  platform::PosixDisk disk;
  const std::string real = fs::canonical(scratch.path() / "real").string();
  const struct {
    const char* path;
    bool whole;
    bool link;
    std::string leads;
  } cases[] = {
      {"objects_dp/CHAIN.DP", false, true, real + "/target.dp"},
      {"objects_dp/gone.dp", false, true, real + "/gone.dp"},
      {"linked/target.dp", false, false, ""},
      {"linked/target.dp", true, false, real + "/target.dp"},
      {"linked/new/new.dp", true, false, real + "/new/new.dp"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    platform::Destination where;
    ASSERT_TRUE(disk.Follow(scratch.DiskPath(c.path), c.whole, where).ok());
    EXPECT_EQ(where.link, c.link);
    EXPECT_EQ(where.real, c.leads);
  }
  platform::Destination where;
  EXPECT_FALSE(
      disk.Follow(scratch.DiskPath("objects_dp/loop.dp"), false, where).ok());
}

// Rewriting a file with the bytes it holds changes nothing, not even its
// inode or its time.
TEST(PosixDiskTest, AFileAlreadyHoldingTheBytesIsLeftAsItIs) {
  ScratchFolder scratch;
  scratch.Write("objects_dp/a.dp", "same");
  const fs::path file = scratch.path() / "objects_dp" / "a.dp";
  const auto past = fs::file_time_type::clock::now() - std::chrono::hours(1);
  fs::last_write_time(file, past);
  struct stat before;
  ASSERT_EQ(::stat(file.c_str(), &before), 0);
  platform::PosixDisk disk;
  ASSERT_TRUE(disk.Replace(scratch.DiskPath("objects_dp/a.dp"), "same").ok());
  struct stat after;
  ASSERT_EQ(::stat(file.c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_EQ(fs::last_write_time(file), past);
  ASSERT_TRUE(disk.Replace(scratch.DiskPath("objects_dp/a.dp"), "sane").ok());
  ASSERT_EQ(::stat(file.c_str(), &after), 0);
  EXPECT_NE(after.st_ino, before.st_ino);
}

// A replacement that fails once its temporary file is written leaves the
// file as it was and takes the temporary file away.
TEST(PosixDiskTest, AFailedRenameLeavesTheFileAndNoTemporaryFile) {
  for (const bool copy : {false, true}) {
    SCOPED_TRACE(copy ? "copy" : "replace");
    ScratchFolder scratch;
    scratch.Write("objects_dp/a.dp", "old");
    scratch.Write("b.dp", "new");
    platform::PosixDisk disk;
    std::vector<std::string> asked;
    disk.FailRenamesWhen([&](const std::string& target) {
      asked.push_back(target);
      return true;
    });
    const std::string target = scratch.DiskPath("OBJECTS_DP/A.DP");
    const platform::Status status =
        copy ? disk.Copy(scratch.DiskPath("b.dp"), target)
             : disk.Replace(target, "new");
    ASSERT_FALSE(status.ok());
    EXPECT_EQ(status.text(), "Input/output error (injected)");
    EXPECT_EQ(asked, std::vector<std::string>{
                         (scratch.path() / "objects_dp" / "a.dp").string()});
    EXPECT_EQ(scratch.Read("objects_dp/a.dp"), "old");
    EXPECT_EQ(FilesIn(scratch.path() / "objects_dp"),
              std::vector<std::string>{"a.dp"});
  }
}

// A batch costs two barriers however many files it holds; a rename that
// fails at its commit stops it there: the files before it are in place, the
// file and those after it as they were, no temporary stays, and the failure
// names the file as its write spelled it.
TEST(PosixDiskTest, ACommitStopsAtTheRenameThatFails) {
  ScratchFolder scratch;
  for (const char* name : {"a", "b", "c", "d"})
    scratch.Write(std::string("objects_dp/") + name + ".dp", "old");
  platform::PosixDisk disk;
  disk.BeginBatch();
  for (const char* name : {"a", "b", "c", "d"})
    ASSERT_TRUE(disk.Replace(scratch.DiskPath(std::string("objects_dp/") +
                                              name + ".dp"),
                             "new")
                    .ok());
  EXPECT_EQ(disk.flushCalls(), 0u);
  disk.FailRenamesWhen(
      [](const std::string& target) { return target.ends_with("/c.dp"); });
  std::string failed;
  const platform::Status status = disk.CommitBatch(&failed);
  ASSERT_FALSE(status.ok());
  EXPECT_EQ(status.text(), "Input/output error (injected)");
  EXPECT_EQ(failed, scratch.DiskPath("objects_dp/c.dp"));
  EXPECT_EQ(scratch.Read("objects_dp/a.dp"), "new");
  EXPECT_EQ(scratch.Read("objects_dp/b.dp"), "new");
  EXPECT_EQ(scratch.Read("objects_dp/c.dp"), "old");
  EXPECT_EQ(scratch.Read("objects_dp/d.dp"), "old");
  EXPECT_EQ(FilesIn(scratch.path() / "objects_dp"),
            (std::vector<std::string>{"a.dp", "b.dp", "c.dp", "d.dp"}));
  // One barrier before the renames, one after those made.
  EXPECT_EQ(disk.flushCalls(), 2u);
  // A file written alone is flushed by itself, unless it has no bytes.
  disk.FailRenamesWhen({});
  ASSERT_TRUE(disk.Replace(scratch.DiskPath("objects_dp/c.dp"), "alone").ok());
  ASSERT_TRUE(disk.Replace(scratch.DiskPath("mark.tmp"), "").ok());
  EXPECT_EQ(disk.flushCalls(), 3u);
}

// Files staged ahead go in place first, with a barrier between them and
// the rest: "b" and "d", staged ahead, are renamed before "a" and "c", so a
// failure at "c" leaves both in place, and one at "d" leaves "a" as it was
// though it was staged first.
TEST(PosixDiskTest, FilesStagedAheadGoInPlaceFirst) {
  for (const char* failing : {"c", "d"}) {
    SCOPED_TRACE(failing);
    ScratchFolder scratch;
    for (const char* name : {"a", "b", "c", "d"})
      scratch.Write(std::string("objects_dp/") + name + ".dp", "old");
    platform::PosixDisk disk;
    disk.BeginBatch();
    for (const char* name : {"a", "b", "c", "d"}) {
      const bool ahead = *name == 'b' || *name == 'd';
      if (ahead) disk.StageAhead(true);
      ASSERT_TRUE(disk.Replace(scratch.DiskPath(std::string("objects_dp/") +
                                                name + ".dp"),
                               "new")
                      .ok());
      disk.StageAhead(false);
    }
    const std::string end = std::string("/") + failing + ".dp";
    disk.FailRenamesWhen(
        [&](const std::string& target) { return target.ends_with(end); });
    ASSERT_FALSE(disk.CommitBatch(nullptr).ok());
    const bool atTheRest = *failing == 'c';
    EXPECT_EQ(scratch.Read("objects_dp/a.dp"), atTheRest ? "new" : "old");
    EXPECT_EQ(scratch.Read("objects_dp/b.dp"), "new");
    EXPECT_EQ(scratch.Read("objects_dp/c.dp"), "old");
    EXPECT_EQ(scratch.Read("objects_dp/d.dp"), atTheRest ? "new" : "old");
    EXPECT_EQ(FilesIn(scratch.path() / "objects_dp"),
              (std::vector<std::string>{"a.dp", "b.dp", "c.dp", "d.dp"}));
    // Before the renames, between those ahead and the rest (when the rest
    // was begun), after the last made.
    EXPECT_EQ(disk.flushCalls(), atTheRest ? 3u : 2u);
  }
}

TEST(PosixDiskTest, ProfilesChangedBehindOurBackAreReadAfresh) {
  ScratchFolder scratch;
  scratch.Write("tolvex/tolvex.ini", "[MAIN]\r\nLAST_SAVE=1\r\n");
  const std::string state = scratch.DiskPath("tolvex/tolvex.ini");
  platform::PosixDisk disk;
  platform::ProfileFiles profiles(disk);
  EXPECT_EQ(
      profiles.GetPrivateProfileIntA("MAIN", "LAST_SAVE", 0, state.c_str()), 1);
  // Written behind the cache's back, in place.
  {
    std::FILE* f =
        std::fopen((scratch.path() / "tolvex" / "tolvex.ini").c_str(), "r+b");
    ASSERT_NE(f, nullptr);
    std::fputs("[MAIN]\r\nLAST_SAVE=24\r\n", f);
    std::fclose(f);
  }
  EXPECT_EQ(
      profiles.GetPrivateProfileIntA("MAIN", "LAST_SAVE", 0, state.c_str()),
      24);
  ASSERT_TRUE(
      profiles
          .WritePrivateProfileStringA("MAIN", "LAST_SAVE", "2", state.c_str())
          .ok());
  EXPECT_EQ(scratch.Read("tolvex/tolvex.ini"), "[MAIN]\r\nLAST_SAVE=2\r\n");
  EXPECT_EQ(FilesIn(scratch.path() / "tolvex"),
            std::vector<std::string>{"tolvex.ini"});
}

// Files read ahead (WillRead) come out of Read as the disk holds them: in
// the order given, out of it, skipped, read twice, staged in a batch, or
// replaced or removed by the disk itself since the list was given.
// Reading a profile leaves its access time as it was: a run that read
// thousands of them would otherwise dirty every one of their inodes.
TEST(PosixDiskTest, ReadsLeaveAccessTimesAlone) {
  ScratchFolder scratch;
  const std::vector<std::string> names = {"objects_dp/a.dp", "objects_dp/b.dp"};
  const timespec threeDaysAgo{::time(nullptr) - 3 * 24 * 3600, 0};
  for (const std::string& name : names) {
    scratch.Write(name, "[GUNS.0]\r\nGUN.0=1\r\n");
    // An access time older than a day is updated by any read under the
    // usual relatime mount.
    const timespec times[2] = {threeDaysAgo, {0, UTIME_OMIT}};
    ASSERT_EQ(::utimensat(AT_FDCWD, (scratch.path() / name).c_str(), times, 0),
              0);
  }
  platform::PosixDisk disk;
  std::string bytes;
  ASSERT_TRUE(disk.Read(scratch.DiskPath(names[0]), bytes).ok());
  disk.WillRead({scratch.DiskPath(names[1])});
  ASSERT_TRUE(disk.Read(scratch.DiskPath(names[1]), bytes).ok());
  for (const std::string& name : names) {
    struct stat st;
    ASSERT_EQ(::stat((scratch.path() / name).c_str(), &st), 0);
    EXPECT_EQ(st.st_atim.tv_sec, threeDaysAgo.tv_sec) << name;
  }
}

// A commit asks afresh whether each folder takes new files: a folder that
// took one at the last commit and is locked since stops this one before
// anything is in place.
TEST(PosixDiskTest, EachCommitAsksWhetherAFolderTakesNewFiles) {
  ScratchFolder scratch;
  fs::create_directories(scratch.path() / "backups");
  scratch.Write("objects_dp/x.dp", "old");
  platform::PosixDisk disk;
  disk.BeginBatch();
  ASSERT_TRUE(disk.Replace(scratch.DiskPath("backups/a.dp"), "a").ok());
  ASSERT_TRUE(disk.CommitBatch(nullptr).ok());
  // The profile first, put in place first were the check passed.
  disk.BeginBatch();
  ASSERT_TRUE(disk.Replace(scratch.DiskPath("objects_dp/x.dp"), "new").ok());
  ASSERT_TRUE(disk.Replace(scratch.DiskPath("backups/b.dp"), "b").ok());
  testing_support::LockedFile lock(scratch.path() / "backups");
  if (!lock.locked()) GTEST_SKIP() << "this system cannot lock a folder";
  EXPECT_FALSE(disk.CommitBatch(nullptr).ok());
  EXPECT_EQ(scratch.Read("objects_dp/x.dp"), "old");
  EXPECT_FALSE(fs::exists(scratch.path() / "backups/b.dp"));
}

// As a walk reads them: each backup copy, then its live profile, with a
// folder that is gone among them; sizes from a few bytes to 99 KB, below
// and above the room the reading thread's buffers start with.
TEST(PosixDiskTest, FilesReadAheadFromFoldersInTurn) {
  ScratchFolder scratch;
  std::vector<std::string> names;
  auto bytesOf = [](const std::string& name, int i) {
    return std::string(static_cast<std::size_t>(i) * 1000, 'x') + name;
  };
  for (int i = 0; i < 100; ++i) {
    for (const char* folder : {"tolvex/backups/objects_dp/", "objects_dp/"}) {
      names.push_back(folder + std::to_string(i) + ".dp");
      scratch.Write(names.back(), bytesOf(names.back(), i));
    }
    if (i == 50) names.push_back("ships/gone/gone.dp");
  }
  std::vector<std::string> paths;
  for (const std::string& name : names) paths.push_back(scratch.DiskPath(name));
  platform::PosixDisk disk;
  disk.WillRead(paths);
  for (std::size_t i = 0; i < names.size(); ++i) {
    std::string bytes;
    const platform::Status read = disk.Read(paths[i], bytes);
    if (names[i] == "ships/gone/gone.dp") {
      EXPECT_EQ(read.kind(), FailureKind::kNotFound);
      continue;
    }
    ASSERT_TRUE(read.ok()) << names[i];
    const int n = std::stoi(names[i].substr(names[i].rfind('/') + 1));
    EXPECT_EQ(bytes, bytesOf(names[i], n));
  }
}

TEST(PosixDiskTest, FilesReadAheadAreTheFilesAsTheyStand) {
  ScratchFolder scratch;
  std::vector<std::string> paths;
  for (int i = 0; i < 200; ++i) {
    const std::string name = "objects_dp/p" + std::to_string(i) + ".dp";
    scratch.Write(name, "bytes of " + name);
    paths.push_back(scratch.DiskPath(name));
  }
  fs::create_directory(scratch.path() / "objects_dp" / "f.dp");
  paths.insert(paths.begin() + 3, scratch.DiskPath("objects_dp/f.dp"));
  paths.insert(paths.begin() + 4, scratch.DiskPath("objects_dp/gone.dp"));
  auto expected = [&](int i) {
    return "bytes of objects_dp/p" + std::to_string(i) + ".dp";
  };
  platform::PosixDisk disk;
  disk.WillRead(paths);
  std::string bytes;
  platform::FileStamp stamp;
  ASSERT_TRUE(
      disk.Read(scratch.DiskPath("objects_dp/p0.dp"), bytes, &stamp).ok());
  EXPECT_EQ(bytes, expected(0));
  struct stat st;
  ASSERT_EQ(::stat((scratch.path() / "objects_dp" / "p0.dp").c_str(), &st), 0);
  EXPECT_EQ(stamp.inode, st.st_ino);
  EXPECT_EQ(stamp.size, static_cast<std::uint64_t>(st.st_size));
  // A folder and a missing file fail as they would unlisted.
  EXPECT_FALSE(disk.Read(scratch.DiskPath("objects_dp/f.dp"), bytes).ok());
  EXPECT_EQ(disk.Read(scratch.DiskPath("objects_dp/gone.dp"), bytes).kind(),
            FailureKind::kNotFound);
  // Ahead of the list, back to a file passed over, and one read twice.
  ASSERT_TRUE(disk.Read(scratch.DiskPath("objects_dp/p150.dp"), bytes).ok());
  EXPECT_EQ(bytes, expected(150));
  ASSERT_TRUE(disk.Read(scratch.DiskPath("objects_dp/p5.dp"), bytes).ok());
  EXPECT_EQ(bytes, expected(5));
  ASSERT_TRUE(disk.Read(scratch.DiskPath("objects_dp/p150.dp"), bytes).ok());
  EXPECT_EQ(bytes, expected(150));
  // Staged in a batch: the staged bytes.
  disk.BeginBatch();
  ASSERT_TRUE(
      disk.Replace(scratch.DiskPath("objects_dp/p151.dp"), "staged").ok());
  ASSERT_TRUE(disk.Read(scratch.DiskPath("objects_dp/p151.dp"), bytes).ok());
  EXPECT_EQ(bytes, "staged");
  ASSERT_TRUE(disk.CommitBatch(nullptr).ok());
  // Replaced and removed by the disk after the list was given.
  disk.WillRead(paths);
  ASSERT_TRUE(disk.Read(scratch.DiskPath("objects_dp/p0.dp"), bytes).ok());
  ASSERT_TRUE(disk.Replace(scratch.DiskPath("objects_dp/p1.dp"), "new").ok());
  ASSERT_TRUE(disk.Remove(scratch.DiskPath("objects_dp/p2.dp")).ok());
  ASSERT_TRUE(disk.Read(scratch.DiskPath("objects_dp/p1.dp"), bytes).ok());
  EXPECT_EQ(bytes, "new");
  EXPECT_EQ(disk.Read(scratch.DiskPath("objects_dp/p2.dp"), bytes).kind(),
            FailureKind::kNotFound);
  ASSERT_TRUE(disk.Read(scratch.DiskPath("objects_dp/p151.dp"), bytes).ok());
  EXPECT_EQ(bytes, "staged");
  for (int i = 152; i < 200; ++i) {
    ASSERT_TRUE(disk.Read(paths[static_cast<std::size_t>(i + 2)], bytes).ok());
    EXPECT_EQ(bytes, expected(i));
  }
}

TEST(PosixDiskTest, TheSystemDiskIsThePosixOne) {
  auto disk = platform::NewSystemDisk();
  ASSERT_NE(dynamic_cast<platform::PosixDisk*>(disk.get()), nullptr);
  std::string current;
  ASSERT_TRUE(platform::CurrentDirectory(current).ok());
  EXPECT_EQ(current, fs::current_path().string());
}

// Messages show a path as the user would type it: the operations' "\" and
// ".." steps folded by their text.
TEST(PosixDiskTest, PathsAreShownInThePosixForm) {
  struct Case {
    const char* formed;
    const char* shown;
  } cases[] = {
      {"/games/cfs2/tolvex\\..\\objects_dp\\bunker.dp",
       "/games/cfs2/objects_dp/bunker.dp"},
      {"/games/cfs2/tolvex\\..\\ships\\kagero\\kagero.dp",
       "/games/cfs2/ships/kagero/kagero.dp"},
      {"/games/cfs2/tolvex\\tolvex.ini", "/games/cfs2/tolvex/tolvex.ini"},
      {"/games/cfs2/tolvex\\backups\\objects_dp\\..\\..\\..\\x.dp",
       "/games/cfs2/x.dp"},
      {"/games//cfs2/./tolvex/", "/games/cfs2/tolvex"},
      {"/tolvex\\..\\..\\..\\x.dp", "/x.dp"},
      {"/..", "/"},
      {"tolvex\\..\\..\\x.dp", "../x.dp"},
      {"..\\..\\a\\..\\b", "../../b"},
      {"a\\..", "."},
      {"", "."},
      {"..dp\\x..\\...", "..dp/x../..."},
  };
  for (const Case& c : cases)
    EXPECT_EQ(platform::DisplayPath(c.formed), c.shown) << c.formed;
}

// After the system's reason, the usual cure of a read-only or immutable
// file, a full disk, or a folder where a file should be; nothing made up
// for the others.
TEST(PosixDiskTest, ReasonsWithAUsualCureSayIt) {
  struct Case {
    int error;
    const char* cure;  // a part of the second line; null: no second line
  } cases[] = {
      {EACCES, "chmod u+w"},
      {EPERM, "chattr -i"},
      {EROFS, "read-only file system"},
      {ENOSPC, "free some space"},
      {EDQUOT, "quota"},
      {EISDIR, "A folder stands where the file"},
      {ENOTDIR, "A file stands where a folder"},
      {ENOENT, nullptr},
      {EIO, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.error);
    const std::string reason = platform::posix::FailureReason(c.error);
    const std::size_t lineBreak = reason.find('\n');
    EXPECT_EQ(reason.substr(0, lineBreak), std::strerror(c.error));
    if (!c.cure) {
      EXPECT_EQ(lineBreak, std::string::npos) << reason;
      continue;
    }
    ASSERT_NE(lineBreak, std::string::npos);
    const std::string cure = reason.substr(lineBreak + 1);
    EXPECT_NE(cure.find(c.cure), std::string::npos) << cure;
    EXPECT_EQ(cure.find('\n'), std::string::npos) << cure;
    EXPECT_NE(cure.back(), '.');
  }
  // A folder refused as a file to remove: Windows' reason, the folder's
  // cure.
  EXPECT_EQ(platform::posix::FailureReason(EACCES, EISDIR),
            std::string(std::strerror(EACCES)) +
                "\nA folder stands where the file should be: move or rename "
                "that folder");
}

// Each errno a call of the disk can set is one kind of failure, what the
// program decides on; the text stays strerror's and the cure's.
TEST(PosixDiskTest, EachErrorIsClassifiedOnce) {
  const struct {
    int error;
    FailureKind kind;
  } cases[] = {
      {ENOENT, FailureKind::kNotFound},
      {ENOTDIR, FailureKind::kNotFound},
      {EACCES, FailureKind::kAccessDenied},
      {EPERM, FailureKind::kReadOnly},
      {EROFS, FailureKind::kReadOnly},
      {ENOSPC, FailureKind::kNoSpace},
      {EDQUOT, FailureKind::kNoSpace},
      {EISDIR, FailureKind::kNotAFile},
      {EBUSY, FailureKind::kBusy},
      {ETXTBSY, FailureKind::kBusy},
      {EWOULDBLOCK, FailureKind::kBusy},
      {EBADMSG, FailureKind::kDamaged},
#ifdef EUCLEAN
      {EUCLEAN, FailureKind::kDamaged},
#endif
      {EIO, FailureKind::kInputOutput},
      {ENAMETOOLONG, FailureKind::kPathTooLong},
      {ENOMEM, FailureKind::kOutOfMemory},
      {EINVAL, FailureKind::kOther},
      {EMFILE, FailureKind::kOther},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::strerror(c.error));
    EXPECT_EQ(platform::posix::KindOfError(c.error), c.kind);
    const platform::Status status = platform::posix::ErrorStatus(c.error);
    EXPECT_EQ(status.kind(), c.kind);
    EXPECT_EQ(status.text(), platform::posix::FailureReason(c.error));
    EXPECT_EQ(status.caption(), "");
  }
  // The cause, not the code shown, says what went wrong.
  const platform::Status folder = platform::posix::ErrorStatus(EACCES, EISDIR);
  EXPECT_EQ(folder.kind(), FailureKind::kNotAFile);
  EXPECT_EQ(folder.text(), platform::posix::FailureReason(EACCES, EISDIR));
}

TEST(PosixDiskTest, FailuresOnTheDiskCarryTheirCure) {
  ScratchFolder scratch;
  scratch.MakeFolder("objects_dp/bunker.dp");
  scratch.Write("objects_dp/flak.dp", "old");
  scratch.Write("source.dp", "new");
  platform::PosixDisk disk;
  const std::string folderCure = "A folder stands where the file should be";
  struct Case {
    const char* name;
    platform::Status status;
    std::string reason, cure;
  };
  const std::string folder = scratch.DiskPath("objects_dp/bunker.dp");
  std::string bytes;
  const Case folderCases[] = {
      {"replace a folder", disk.Replace(folder, "x"), "Is a directory",
       folderCure},
      {"copy over a folder", disk.Copy(scratch.DiskPath("source.dp"), folder),
       "Is a directory", folderCure},
      {"read a folder", disk.Read(folder, bytes), "Is a directory", folderCure},
      {"remove a folder", disk.Remove(folder), "Permission denied", folderCure},
  };
  for (const Case& c : folderCases) {
    SCOPED_TRACE(c.name);
    ASSERT_FALSE(c.status.ok());
    EXPECT_TRUE(c.status.text().starts_with(c.reason + "\n" + c.cure))
        << c.status.text();
    EXPECT_EQ(c.status.kind(), FailureKind::kNotAFile);
  }

  testing_support::LockedFile lock(scratch.path() / "objects_dp/flak.dp");
  if (!lock.locked()) GTEST_SKIP() << "this system cannot lock a file";
  const platform::Status refused =
      disk.Replace(scratch.DiskPath("objects_dp/flak.dp"), "new");
  ASSERT_FALSE(refused.ok());
  EXPECT_TRUE(refused.text().starts_with(lock.reason() + "\n"))
      << refused.text();
  EXPECT_NE(refused.text().find(::geteuid() == 0 ? "chattr -i" : "chmod u+w"),
            std::string::npos)
      << refused.text();
  // An immutable file for root, one without write permission for others.
  EXPECT_EQ(refused.kind(), ::geteuid() == 0 ? FailureKind::kReadOnly
                                             : FailureKind::kAccessDenied);
  EXPECT_EQ(scratch.Read("objects_dp/flak.dp"), "old");
}

}  // namespace
