// The Windows backend on a real temporary folder, for what the rules shared
// by every disk leave out: the system's reasons, the temporary file of a
// replacement that fails, what Windows adds (sharing, read-only files,
// stamps) and the kinds of failure GetLastError codes are.
#define NOMINMAX
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include "platform/win32/win32_disk.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/display_path.h"
#include "platform/profile_files.h"
#include "platform/system_disk.h"
#include "platform/win32/system_text.h"
#include "support/failure_kind.h"
#include "support/folder_contents.h"
#include "support/scratch_folder.h"

namespace {
namespace fs = std::filesystem;
using platform::FailureKind;
using platform::Win32Disk;
using testing_support::FilesIn;
using testing_support::ScratchFolder;

// The system's reason for a failure, as a message shows it: some text, no
// full stop or line break at its end.
void ExpectPlainReason(const platform::Status& status) {
  ASSERT_FALSE(status.ok());
  const std::string& reason = status.text();
  ASSERT_FALSE(reason.empty());
  EXPECT_EQ(std::string(" .\r\n").find(reason.back()), std::string::npos)
      << reason;
}

bool RunningUnderWine() {
  return ::GetProcAddress(::GetModuleHandleA("ntdll.dll"),
                          "wine_get_version") != nullptr;
}

TEST(Win32DiskTest, FailuresGiveTheSystemsReasonPlainly) {
  ScratchFolder scratch;
  scratch.MakeFolder("backups");
  Win32Disk disk;
  std::string bytes;
  ExpectPlainReason(disk.Read(scratch.DiskPath("missing.ini"), bytes));
  ExpectPlainReason(disk.Remove(scratch.DiskPath("missing.ini")));
  ExpectPlainReason(disk.MakeFolder(scratch.DiskPath("missing/backups")));
  // A folder is never removed, nor read, nor written as a file; the
  // system's reason is followed by the cure for a folder in a file's place.
  const std::string folderInPlace =
      platform::win32::SystemMessage(ERROR_ACCESS_DENIED) +
      "\nA folder stands where the file should be: move or rename that "
      "folder";
  EXPECT_EQ(platform::win32::FolderInPlaceReason(), folderInPlace);
  const platform::Status removed = disk.Remove(scratch.DiskPath("backups"));
  ExpectPlainReason(removed);
  EXPECT_EQ(removed.text(), folderInPlace);
  ExpectPlainReason(disk.Read(scratch.DiskPath("backups"), bytes));
  EXPECT_EQ(disk.Replace(scratch.DiskPath("BACKUPS"), "x").text(),
            folderInPlace);
  EXPECT_EQ(
      disk.Copy(scratch.DiskPath("missing.ini"), scratch.DiskPath("backups"))
          .text(),
      folderInPlace);
  EXPECT_TRUE(fs::is_directory(scratch.path() / "backups"));
  // "/" separators work as well.
  scratch.Write("objects_dp/c.cdp", "c");
  EXPECT_EQ(testing_support::Enumerate(
                disk, (scratch.path() / "OBJECTS_DP").string() + "/*.cdp"),
            std::vector<std::string>{"c.cdp"});
}

// After the system's reason, the usual cure of a read-only file, a full or
// write-protected disk, or a file another program holds; nothing made up
// for the others. Paths are shown as the operations form them.
TEST(Win32DiskTest, ReasonsWithAUsualCureSayIt) {
  struct Case {
    DWORD code;
    const char* cure;  // a part of the second line; null: no second line
  } cases[] = {
      {ERROR_ACCESS_DENIED, "Read-only"},
      {ERROR_WRITE_PROTECT, "write-protected"},
      {ERROR_DISK_FULL, "free some space"},
      {ERROR_HANDLE_DISK_FULL, "free some space"},
      {ERROR_SHARING_VIOLATION, "close it"},
      {ERROR_FILE_NOT_FOUND, nullptr},
      {ERROR_PATH_NOT_FOUND, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    const std::string reason = platform::win32::FailureReason(c.code);
    const std::size_t lineBreak = reason.find('\n');
    EXPECT_EQ(reason.substr(0, lineBreak),
              platform::win32::SystemMessage(c.code));
    if (!c.cure) {
      EXPECT_EQ(lineBreak, std::string::npos) << reason;
      continue;
    }
    ASSERT_NE(lineBreak, std::string::npos);
    EXPECT_NE(reason.find(c.cure, lineBreak), std::string::npos) << reason;
    EXPECT_NE(reason.back(), '.');
  }
  const char* formed = "C:\\Games\\CFS2\\tolvex\\..\\objects_dp\\bunker.dp";
  EXPECT_EQ(platform::DisplayPath(formed), formed);
}

// Each code a call of the disk can leave in GetLastError is one kind of
// failure, what the program decides on; the text stays the system's and the
// cure's.
TEST(Win32DiskTest, EachErrorIsClassifiedOnce) {
  const struct {
    DWORD code;
    FailureKind kind;
  } cases[] = {
      {ERROR_FILE_NOT_FOUND, FailureKind::kNotFound},
      {ERROR_PATH_NOT_FOUND, FailureKind::kNotFound},
      {ERROR_INVALID_DRIVE, FailureKind::kNotFound},
      {ERROR_ACCESS_DENIED, FailureKind::kAccessDenied},
      {ERROR_WRITE_PROTECT, FailureKind::kReadOnly},
      {ERROR_DISK_FULL, FailureKind::kNoSpace},
      {ERROR_HANDLE_DISK_FULL, FailureKind::kNoSpace},
      {ERROR_SHARING_VIOLATION, FailureKind::kBusy},
      {ERROR_LOCK_VIOLATION, FailureKind::kBusy},
      {ERROR_FILE_CORRUPT, FailureKind::kDamaged},
      {ERROR_DISK_CORRUPT, FailureKind::kDamaged},
      {ERROR_CRC, FailureKind::kInputOutput},
      {ERROR_IO_DEVICE, FailureKind::kInputOutput},
      {ERROR_FILENAME_EXCED_RANGE, FailureKind::kPathTooLong},
      {ERROR_NOT_ENOUGH_MEMORY, FailureKind::kOutOfMemory},
      {ERROR_INVALID_PARAMETER, FailureKind::kOther},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    EXPECT_EQ(platform::win32::KindOfError(c.code), c.kind);
    const platform::Status status = platform::win32::ErrorStatus(c.code);
    EXPECT_EQ(status.kind(), c.kind);
    EXPECT_EQ(status.text(), platform::win32::FailureReason(c.code));
    EXPECT_EQ(status.caption(), "");
  }
  // Windows says "Access is denied" for a folder where a file should be;
  // the backend, which knows, says which kind it is.
  EXPECT_EQ(platform::win32::FolderInPlaceStatus().kind(),
            FailureKind::kNotAFile);
  EXPECT_EQ(platform::win32::FolderInPlaceStatus().text(),
            platform::win32::FolderInPlaceReason());
}

TEST(Win32DiskTest, AFailedMoveLeavesTheFileAndNoTemporaryFile) {
  for (const bool copy : {false, true}) {
    SCOPED_TRACE(copy ? "copy" : "replace");
    ScratchFolder scratch;
    scratch.Write("objects_dp/a.dp", "old");
    scratch.Write("b.dp", "new");
    Win32Disk disk;
    std::string seen;
    disk.FailRenamesWhen([&](const std::string& target) {
      seen = target;
      return true;
    });
    const std::string target = scratch.DiskPath("objects_dp/a.dp");
    const platform::Status status =
        copy ? disk.Copy(scratch.DiskPath("b.dp"), target)
             : disk.Replace(target, "new");
    ASSERT_FALSE(status.ok());
    EXPECT_EQ(status.text(), "Input/output error (injected)");
    EXPECT_EQ(status.kind(), FailureKind::kInputOutput);
    // The hook sees "/" separators, as with the POSIX backend.
    EXPECT_TRUE(seen.ends_with("/objects_dp/a.dp")) << seen;
    EXPECT_EQ(scratch.Read("objects_dp/a.dp"), "old");
    EXPECT_EQ(FilesIn(scratch.path() / "objects_dp"),
              std::vector<std::string>{"a.dp"});
  }
}

TEST(Win32DiskTest, AFileHeldOpenWithoutSharingStaysAsItWas) {
  ScratchFolder scratch;
  scratch.Write("objects_dp/held.dp", "old");
  const std::string held = scratch.DiskPath("objects_dp/held.dp");
  // Open in a program that does not share it for deletion (or renaming
  // over it).
  HANDLE holder =
      ::CreateFileA(held.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(holder, INVALID_HANDLE_VALUE);
  Win32Disk disk;
  const platform::Status replaced = disk.Replace(held, "new");
  const platform::Status removed = disk.Remove(held);
  ::CloseHandle(holder);
  ExpectPlainReason(replaced);
  ExpectPlainReason(removed);
  EXPECT_EQ(scratch.Read("objects_dp/held.dp"), "old");
  EXPECT_EQ(FilesIn(scratch.path() / "objects_dp"),
            std::vector<std::string>{"held.dp"});
}

TEST(Win32DiskTest, AReadOnlyFileIsNotRemovedEither) {
  // Wine keeps the read-only attribute in the Unix permission bits, which
  // root (the CI's user) does not obey.
  if (RunningUnderWine()) GTEST_SKIP() << "read-only files need Windows";
  ScratchFolder scratch;
  scratch.Write("objects_dp/readonly.dp", "old");
  const std::string readOnly = scratch.DiskPath("objects_dp/readonly.dp");
  ASSERT_TRUE(::SetFileAttributesA(readOnly.c_str(), FILE_ATTRIBUTE_READONLY));
  Win32Disk disk;
  const platform::Status removed = disk.Remove(readOnly);
  ::SetFileAttributesA(readOnly.c_str(), FILE_ATTRIBUTE_NORMAL);
  EXPECT_EQ(removed.text(),
            platform::win32::FailureReason(ERROR_ACCESS_DENIED));
  EXPECT_NE(removed.text().find("Read-only"), std::string::npos);
  EXPECT_EQ(scratch.Read("objects_dp/readonly.dp"), "old");
}

TEST(Win32DiskTest, StampsChangeWithEveryReplacementAndOnlyFilesHaveThem) {
  ScratchFolder scratch;
  scratch.Write("tolvex/tolvex.ini", "[MAIN]\r\nLAST_SAVE=1\r\n");
  scratch.MakeFolder("objects_dp");
  const std::string state = scratch.DiskPath("tolvex/tolvex.ini");
  Win32Disk disk;
  platform::FileStamp first, second, third;
  ASSERT_TRUE(disk.Stamp(state, first));
  EXPECT_EQ(first.size, 21u);
  ASSERT_TRUE(disk.Replace(state, "[MAIN]\r\nLAST_SAVE=2\r\n").ok());
  ASSERT_TRUE(disk.Stamp(scratch.DiskPath("TOLVEX/TOLVEX.INI"), second));
  EXPECT_NE(first, second);  // same size, a new file
  ASSERT_TRUE(disk.Stamp(state, third));
  EXPECT_EQ(second, third);
  EXPECT_FALSE(disk.Stamp(scratch.DiskPath("objects_dp"), third));
  EXPECT_FALSE(disk.Stamp(scratch.DiskPath("missing.ini"), third));
  platform::ProfileFiles profiles(disk);
  EXPECT_EQ(
      profiles.GetPrivateProfileIntA("MAIN", "LAST_SAVE", 0, state.c_str()), 2);
}

TEST(Win32DiskTest, TheSystemDiskAndTheCurrentFolder) {
  ScratchFolder scratch;
  auto disk = platform::NewSystemDisk();
  EXPECT_NE(dynamic_cast<Win32Disk*>(disk.get()), nullptr);
  const fs::path previous = fs::current_path();
  fs::current_path(scratch.path());
  std::string current;
  const platform::Status status = platform::CurrentDirectory(current);
  fs::current_path(previous);
  ASSERT_TRUE(status.ok());
  EXPECT_TRUE(fs::equivalent(fs::path(current), scratch.path())) << current;
}

}  // namespace
