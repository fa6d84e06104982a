// The Windows backend of the seam on a real temporary folder: wildcards and
// NTFS order, Windows' rules for folders and files, atomic replacement with
// its faults, and what Windows adds (sharing, read-only files).
#define NOMINMAX
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "install/layout.h"
#include "platform/name_matching.h"
#include "platform/platform.h"
#include "platform/seam_internal.h"
#include "support/folder_contents.h"
#include "support/install_fixture.h"

namespace {
namespace fs = std::filesystem;
using testing_support::Enumerate;
using testing_support::FilesIn;
using testing_support::InstallFixture;

// The system's reason for a failure, as a message shows it: some text, no
// full stop or line break at its end.
void ExpectPlainReason() {
  std::string reason = platform::LastErrorText();
  ASSERT_FALSE(reason.empty());
  EXPECT_EQ(std::string(" .\r\n").find(reason.back()), std::string::npos)
      << reason;
}

std::string Objects() { return std::string(g_workDir) + "\\..\\objects_dp\\"; }

TEST(Win32EnumerationTest, DeliversNtfsOrderAndFiltersByPattern) {
  InstallFixture install;
  // Created in an order unlike the sorted one.
  for (const char* name : {"b.dp", "A_B.dp", "AAB.dp", "a.DP", "c.cdp",
                           "notes.txt", "ship", ".hidden"})
    install.WriteRaw(std::string("objects_dp/") + name, "x");
  fs::create_directories(install.game() / "objects_dp" / "yamato");
  EXPECT_EQ(Enumerate(Objects() + "*.dp"),
            (std::vector<std::string>{"a.DP", "AAB.dp", "A_B.dp", "b.dp"}));
  EXPECT_EQ(Enumerate("..\\OBJECTS_DP\\*."),
            (std::vector<std::string>{".", "..", "ship", "yamato"}));
  EXPECT_EQ(Enumerate("../objects_dp/*.cdp"),
            std::vector<std::string>{"c.cdp"});
  EXPECT_EQ(Enumerate("..\\missing\\*.dp"), std::vector<std::string>{});
  EXPECT_EQ(Enumerate(Objects() + "*.mis"), std::vector<std::string>{});
  // A plain name tests existence and gives the name as the folder spells
  // it; a folder says so in its attributes.
  EXPECT_EQ(Enumerate(Objects() + "NOTES.TXT"),
            std::vector<std::string>{"notes.txt"});
  platform::FindData data;
  std::intptr_t handle = platform::_findfirst("..\\objects_dp\\*.", &data);
  ASSERT_NE(handle, -1);
  while (std::string(data.name) != "yamato")
    ASSERT_EQ(platform::_findnext(handle, &data), 0);
  EXPECT_EQ(data.attrib & platform::kAttribSubdir, platform::kAttribSubdir);
  EXPECT_EQ(platform::_findclose(handle), 0);
  EXPECT_EQ(platform::_findclose(handle), -1);
}

TEST(Win32FilesTest, MkdirRemoveAndFopenFollowTheRuntime) {
  InstallFixture install;
  EXPECT_EQ(platform::_mkdir("Backups"), 0);
  errno = 0;
  EXPECT_EQ(platform::_mkdir("BACKUPS"), -1);
  EXPECT_EQ(errno, EEXIST);
  errno = 0;
  EXPECT_EQ(platform::_mkdir("missing\\backups"), -1);
  EXPECT_EQ(errno, ENOENT);
  EXPECT_EQ(platform::_mkdir("backups/OBJECTS_DP"), 0);
  EXPECT_TRUE(fs::is_directory(install.work() / "Backups" / "OBJECTS_DP"));
  // remove deletes files only; a folder stays.
  EXPECT_EQ(platform::remove("backups\\objects_dp"), -1);
  EXPECT_TRUE(fs::is_directory(install.work() / "Backups" / "OBJECTS_DP"));
  EXPECT_EQ(platform::remove("missing.ini"), -1);
  ExpectPlainReason();
  // A folder does not open as a file; a file opens in either mode.
  EXPECT_EQ(platform::fopen("backups", "rt"), nullptr);
  install.WriteRaw("tolvex/tolvex.ini", "[MAIN]\r\n");
  for (const char* mode : {"rt", "rb"}) {
    std::FILE* file = platform::fopen("TOLVEX.INI", mode);
    ASSERT_NE(file, nullptr) << mode;
    EXPECT_EQ(platform::fclose(file), 0);
  }
  EXPECT_EQ(platform::remove("Tolvex.ini"), 0);
  EXPECT_FALSE(install.Exists("tolvex/tolvex.ini"));
}

TEST(Win32AtomicReplaceTest, CopiesAndRewritesReplaceTheFileWhole) {
  InstallFixture install;
  install.WriteRaw("objects_dp/BUNKER.DP", "old");
  install.WriteRaw("source.dp", "copied bytes");
  std::string source = std::string(g_workDir) + "\\..\\source.dp";
  ASSERT_TRUE(platform::CopyFileA(source.c_str(),
                                  (Objects() + "bunker.dp").c_str(), false));
  EXPECT_EQ(install.Read("objects_dp/BUNKER.DP"), "copied bytes");
  EXPECT_FALSE(platform::CopyFileA(source.c_str(),
                                   (Objects() + "bunker.dp").c_str(), true));
  EXPECT_EQ(errno, EEXIST);
  ASSERT_TRUE(platform::ReplaceFileContents((Objects() + "Bunker.Dp").c_str(),
                                            "rewritten"));
  std::string bytes;
  ASSERT_TRUE(
      platform::ReadFileBytes((Objects() + "bunker.dp").c_str(), bytes));
  EXPECT_EQ(bytes, "rewritten");
  // The temporary file went away, and it would never have been listed.
  EXPECT_EQ(FilesIn(install.game() / "objects_dp"),
            std::vector<std::string>{"BUNKER.DP"});
  EXPECT_FALSE(platform::ReplaceFileContents("..\\objects_dp", "x"));
  EXPECT_FALSE(platform::ReadFileBytes("..\\missing.dp", bytes));
}

TEST(Win32AtomicReplaceTest, FailuresLeaveTheFileAsItWasAndNoTemporaryFile) {
  struct Case {
    const char* what;
    platform::FaultOp fault;
    bool copy;
  } cases[] = {
      {"write fault", platform::FaultOp::Write, false},
      {"rename fault on a rewrite", platform::FaultOp::Rename, false},
      {"rename fault on a copy", platform::FaultOp::Rename, true},
      {"copy fault", platform::FaultOp::Copy, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    InstallFixture install;
    install.WriteRaw("objects_dp/a.dp", "old");
    install.WriteRaw("b.dp", "new");
    std::string seen;
    platform::SetFaultHook([&](platform::FaultOp op, const std::string& path) {
      if (op != c.fault) return false;
      seen = path;
      return true;
    });
    std::string target = Objects() + "a.dp";
    bool ok = c.copy ? platform::CopyFileA(
                           (std::string(g_workDir) + "\\..\\b.dp").c_str(),
                           target.c_str(), false)
                     : platform::ReplaceFileContents(target.c_str(), "new");
    platform::SetFaultHook(nullptr);
    EXPECT_FALSE(ok);
    // The hook sees "/" separators, as with the POSIX backend.
    EXPECT_TRUE(seen.ends_with("/objects_dp/a.dp")) << seen;
    EXPECT_EQ(platform::LastErrorText(), "Input/output error (injected)");
    EXPECT_EQ(install.Read("objects_dp/a.dp"), "old");
    EXPECT_EQ(FilesIn(install.game() / "objects_dp"),
              std::vector<std::string>{"a.dp"});
  }
}

TEST(Win32AtomicReplaceTest, AFileHeldOpenWithoutSharingStaysAsItWas) {
  InstallFixture install;
  install.WriteRaw("objects_dp/held.dp", "old");
  std::string held = Objects() + "held.dp";
  // Open in a program that does not share it for deletion (or renaming
  // over it).
  HANDLE holder =
      ::CreateFileA(held.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(holder, INVALID_HANDLE_VALUE);
  EXPECT_FALSE(platform::ReplaceFileContents(held.c_str(), "new"));
  EXPECT_EQ(errno, EACCES);
  ExpectPlainReason();
  EXPECT_EQ(platform::remove(held.c_str()), -1);
  EXPECT_EQ(errno, EACCES);
  ::CloseHandle(holder);
  EXPECT_EQ(install.Read("objects_dp/held.dp"), "old");
  EXPECT_EQ(FilesIn(install.game() / "objects_dp"),
            std::vector<std::string>{"held.dp"});
}

bool RunningUnderWine() {
  return ::GetProcAddress(::GetModuleHandleA("ntdll.dll"),
                          "wine_get_version") != nullptr;
}

TEST(Win32AtomicReplaceTest, AReadOnlyFileStaysAsItWas) {
  // Wine keeps the read-only attribute in the Unix permission bits, which
  // root (the CI's user) does not obey.
  if (RunningUnderWine()) GTEST_SKIP() << "read-only files need Windows";
  InstallFixture install;
  install.WriteRaw("objects_dp/readonly.dp", "old");
  std::string readOnly = Objects() + "readonly.dp";
  ASSERT_TRUE(::SetFileAttributesA(readOnly.c_str(), FILE_ATTRIBUTE_READONLY));
  EXPECT_FALSE(platform::ReplaceFileContents(readOnly.c_str(), "new"));
  ExpectPlainReason();
  // Refused even when it would change nothing.
  EXPECT_FALSE(platform::ReplaceFileContents(readOnly.c_str(), "old"));
  EXPECT_EQ(platform::remove(readOnly.c_str()), -1);
  EXPECT_EQ(errno, EACCES);
  ::SetFileAttributesA(readOnly.c_str(), FILE_ATTRIBUTE_NORMAL);
  EXPECT_EQ(install.Read("objects_dp/readonly.dp"), "old");
  EXPECT_EQ(FilesIn(install.game() / "objects_dp"),
            std::vector<std::string>{"readonly.dp"});
}

TEST(Win32FileStampTest, ChangesWithEveryReplacementAndOnlyForFiles) {
  InstallFixture install;
  install.WriteRaw("tolvex/tolvex.ini", "[MAIN]\r\nLAST_SAVE=1\r\n");
  platform::internal::FileStamp first, second, third;
  ASSERT_TRUE(platform::internal::GetFileStamp("tolvex.ini", first));
  EXPECT_EQ(first.size, 21u);
  ASSERT_TRUE(
      platform::ReplaceFileContents("tolvex.ini", "[MAIN]\r\nLAST_SAVE=2\r\n"));
  ASSERT_TRUE(platform::internal::GetFileStamp("TOLVEX.INI", second));
  EXPECT_NE(first, second);  // same size, a new file
  ASSERT_TRUE(platform::internal::GetFileStamp("tolvex.ini", third));
  EXPECT_EQ(second, third);
  EXPECT_FALSE(platform::internal::GetFileStamp("..\\objects_dp", third));
  EXPECT_FALSE(platform::internal::GetFileStamp("missing.ini", third));
  EXPECT_EQ(
      platform::GetPrivateProfileIntA("MAIN", "LAST_SAVE", 0, "tolvex.ini"), 2);
}

TEST(Win32CurrentDirectoryTest, ReportsTheSizeNeededWhenTheBufferIsShort) {
  InstallFixture install;
  char buffer[260];
  unsigned length = platform::GetCurrentDirectoryA(sizeof buffer, buffer);
  ASSERT_GT(length, 3u);
  EXPECT_TRUE(
      fs::equivalent(fs::path(std::string(buffer, length)), install.work()));
  char tiny[4];
  EXPECT_EQ(platform::GetCurrentDirectoryA(sizeof tiny, tiny), length + 1);
}

}  // namespace
