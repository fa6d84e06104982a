// The POSIX backend of the seam on a real temporary folder: Windows-style
// paths, letter case, NTFS order, atomic replacement, fault injection.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "install/layout.h"
#include "platform/name_matching.h"
#include "platform/platform.h"
#include "platform/posix/path_resolution.h"
#include "support/folder_contents.h"
#include "support/install_fixture.h"

namespace {
namespace fs = std::filesystem;
using testing_support::Enumerate;
using testing_support::FilesIn;
using testing_support::InstallFixture;

TEST(EnumerationTest, DeliversNtfsOrderAndFiltersByPattern) {
  InstallFixture install;
  for (const char* name : {"b.dp", "A_B.dp", "AAB.dp", "a.DP", "B.dp", "c.cdp",
                           "notes.txt", "ship"})
    install.WriteRaw(std::string("objects_dp/") + name, "x");
  fs::create_directories(install.game() / "objects_dp" / "yamato");
  EXPECT_EQ(
      Enumerate("..\\objects_dp\\*.dp"),
      (std::vector<std::string>{"a.DP", "AAB.dp", "A_B.dp", "B.dp", "b.dp"}));
  EXPECT_EQ(Enumerate("..\\OBJECTS_DP\\*."),
            (std::vector<std::string>{".", "..", "ship", "yamato"}));
  EXPECT_EQ(Enumerate("..\\missing\\*.dp"), std::vector<std::string>{});
  EXPECT_EQ(Enumerate("..\\objects_dp\\*.mis"), std::vector<std::string>{});
  // A plain name tests existence and gives the name as it is on disk.
  EXPECT_EQ(Enumerate("..\\OBJECTS_dp\\NOTES.TXT"),
            std::vector<std::string>{"notes.txt"});
}

TEST(PathResolutionTest, EveryComponentIgnoresCaseAndDotDotIsKept) {
  InstallFixture install;
  install.Write("Ships/Yamato/Yamato.DP", "[GUNS.0]\nGUN.0=x\n");
  char value[16];
  std::string path = std::string(g_workDir) + "\\..\\SHIPS\\yamato\\yamato.dp";
  EXPECT_EQ(platform::GetPrivateProfileStringA("guns.0", "gun.0", "", value,
                                               sizeof value, path.c_str()),
            1u);
  EXPECT_STREQ(value, "x");
  std::FILE* file = platform::fopen(path.c_str(), "rb");
  ASSERT_NE(file, nullptr);
  platform::fclose(file);
}

TEST(PathResolutionTest, WritesActOnTheFileInItsOwnCase) {
  InstallFixture install;
  install.Write("objects_dp/BUNKER.DP", "[a]\nk=1\n");
  install.Write("source.dp", "new bytes");
  std::string objects = std::string(g_workDir) + "\\..\\objects_dp\\";
  ASSERT_TRUE(
      platform::CopyFileA((std::string(g_workDir) + "\\..\\source.dp").c_str(),
                          (objects + "bunker.dp").c_str(), false));
  ASSERT_TRUE(platform::WritePrivateProfileStringA(
      "a", "k", "2", (objects + "Bunker.Dp").c_str()));
  EXPECT_EQ(FilesIn(install.game() / "objects_dp"),
            std::vector<std::string>{"BUNKER.DP"});
  EXPECT_EQ(install.Read("objects_dp/BUNKER.DP"),
            "new bytes\r\n[a]\r\nk=2\r\n");
  EXPECT_EQ(platform::remove((objects + "bunker.DP").c_str()), 0);
  EXPECT_FALSE(install.Exists("objects_dp/BUNKER.DP"));
}

TEST(PathResolutionTest, MkdirAndRemoveFollowWindowsRules) {
  InstallFixture install;
  EXPECT_EQ(platform::_mkdir("Backups"), 0);
  errno = 0;
  EXPECT_EQ(platform::_mkdir("BACKUPS"), -1);
  EXPECT_EQ(errno, EEXIST);
  EXPECT_EQ(platform::_mkdir("backups\\OBJECTS_DP"), 0);
  EXPECT_TRUE(fs::is_directory(install.work() / "Backups" / "OBJECTS_DP"));
  // remove deletes files only; a folder stays, as on Windows.
  EXPECT_EQ(platform::remove("backups\\objects_dp"), -1);
  EXPECT_TRUE(fs::is_directory(install.work() / "Backups" / "OBJECTS_DP"));
  EXPECT_EQ(platform::remove("missing.ini"), -1);
  // A folder does not open as a file.
  EXPECT_EQ(platform::fopen("backups", "rt"), nullptr);
}

TEST(AtomicReplaceTest, LeavesNoTemporaryFileAndKeepsLinks) {
  InstallFixture install;
  install.WriteRaw("real/target.dp", "old");
  fs::create_directories(install.game() / "objects_dp");
  fs::create_symlink(install.game() / "real" / "target.dp",
                     install.game() / "objects_dp" / "link.dp");
  std::string link = std::string(g_workDir) + "\\..\\objects_dp\\link.dp";
  ASSERT_TRUE(platform::ReplaceFileContents(link.c_str(), "new"));
  EXPECT_TRUE(fs::is_symlink(install.game() / "objects_dp" / "link.dp"));
  EXPECT_EQ(install.Read("real/target.dp"), "new");
  EXPECT_EQ(FilesIn(install.game() / "objects_dp"),
            std::vector<std::string>{"link.dp"});
  EXPECT_EQ(FilesIn(install.game() / "real"),
            std::vector<std::string>{"target.dp"});
}

// Rewriting a file with the bytes it holds changes nothing, not even its
// time; any other bytes, of the same size or not, replace it.
TEST(AtomicReplaceTest, AFileAlreadyHoldingTheBytesIsLeftAsItIs) {
  InstallFixture install;
  install.WriteRaw("objects_dp/a.dp", "same");
  const fs::path file = install.game() / "objects_dp" / "a.dp";
  const auto past = fs::file_time_type::clock::now() - std::chrono::hours(1);
  fs::last_write_time(file, past);
  struct stat before;
  ASSERT_EQ(::stat(file.c_str(), &before), 0);
  const std::string path = std::string(g_workDir) + "\\..\\objects_dp\\a.dp";

  ASSERT_TRUE(platform::ReplaceFileContents(path.c_str(), "same"));
  struct stat after;
  ASSERT_EQ(::stat(file.c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_EQ(fs::last_write_time(file), past);

  for (const char* bytes : {"sane", "same\r\n", "sam", ""}) {
    SCOPED_TRACE(bytes);
    ASSERT_TRUE(platform::ReplaceFileContents(path.c_str(), bytes));
    EXPECT_EQ(install.Read("objects_dp/a.dp"), bytes);
  }

  // A read-only file is refused even when nothing would change, as any
  // write to it is (root writes anyway).
  if (::geteuid() != 0) {
    fs::permissions(file, fs::perms::owner_read);
    EXPECT_FALSE(platform::ReplaceFileContents(path.c_str(), ""));
    fs::permissions(file, fs::perms::owner_all);
  }
}

TEST(AtomicReplaceTest, InjectedFaultsLeaveTheFileAsItWas) {
  for (platform::FaultOp op :
       {platform::FaultOp::Write, platform::FaultOp::Rename,
        platform::FaultOp::Copy}) {
    SCOPED_TRACE(static_cast<int>(op));
    InstallFixture install;
    install.WriteRaw("objects_dp/a.dp", "old");
    install.WriteRaw("b.dp", "new");
    platform::SetFaultHook([op](platform::FaultOp o, const std::string& path) {
      return o == op && path.find("a.dp") != std::string::npos;
    });
    std::string target = std::string(g_workDir) + "\\..\\objects_dp\\a.dp";
    bool ok = op == platform::FaultOp::Copy
                  ? platform::CopyFileA(
                        (std::string(g_workDir) + "\\..\\b.dp").c_str(),
                        target.c_str(), false)
                  : platform::ReplaceFileContents(target.c_str(), "new");
    EXPECT_FALSE(ok);
    EXPECT_NE(platform::LastErrorText(), "");
    EXPECT_EQ(install.Read("objects_dp/a.dp"), "old");
    EXPECT_EQ(FilesIn(install.game() / "objects_dp"),
              std::vector<std::string>{"a.dp"});
  }
}

TEST(ProfileAccessTest, ReadsAgainAfterTheFileChangesAndRefusesLineBreaks) {
  InstallFixture install;
  install.WriteRaw("tolvex/tolvex.ini", "[MAIN]\r\nLAST_SAVE=1\r\n");
  EXPECT_EQ(
      platform::GetPrivateProfileIntA("MAIN", "LAST_SAVE", 0, "tolvex.ini"), 1);
  // Written behind the cache's back, without the fixture's flush.
  {
    std::FILE* f = std::fopen("tolvex.ini", "wb");
    std::fputs("[MAIN]\r\nLAST_SAVE=24\r\n", f);
    std::fclose(f);
  }
  EXPECT_EQ(
      platform::GetPrivateProfileIntA("MAIN", "LAST_SAVE", 0, "tolvex.ini"),
      24);
  EXPECT_FALSE(platform::WritePrivateProfileStringA(
      "STRIPPED_DPS", "evil\r\n[MAIN]", "x", "tolvex.ini"));
  EXPECT_FALSE(platform::WritePrivateProfileStringA(
      "MAIN", "LAST_SAVE", "1\nLAST_SAVE=2", "tolvex.ini"));
  EXPECT_EQ(install.Read("tolvex/tolvex.ini"), "[MAIN]\r\nLAST_SAVE=24\r\n");
  // A missing file is created with CRLF lines.
  ASSERT_TRUE(platform::WritePrivateProfileStringA("S", "k", "v", "new.ini"));
  EXPECT_EQ(install.Read("tolvex/new.ini"), "[S]\r\nk=v\r\n");
  char value[8];
  EXPECT_EQ(
      platform::GetPrivateProfileStringA("S", "k", "", value, 1, "new.ini"),
      0u);
  EXPECT_STREQ(value, "");
}

TEST(ProfileAccessTest, DeferredWritesReachTheFileOnceWhenFlushed) {
  InstallFixture install;
  const std::string start = "[MAIN]\r\nLAST_SAVE=1\r\n";
  install.WriteRaw("tolvex/tolvex.ini", start);
  char value[32];
  auto read = [&](const char* section, const char* key) {
    platform::GetPrivateProfileStringA(section, key, "", value, sizeof value,
                                       "tolvex.ini");
    return std::string(value);
  };

  // Held: reads see the writes, the file does not; a key the file could
  // not hold is refused at once.
  platform::DeferProfileWrites("tolvex.ini");
  ASSERT_TRUE(platform::WritePrivateProfileStringA(
      "STRIPPED_DPS", "a.dp", "guns stripped", "tolvex.ini"));
  ASSERT_TRUE(platform::WritePrivateProfileStringA(
      "STRIPPED_DPS", "A.DP", "guns stripped", "tolvex.ini"));
  EXPECT_FALSE(platform::WritePrivateProfileStringA(
      "STRIPPED_DPS", "b=c.dp", "guns stripped", "tolvex.ini"));
  EXPECT_EQ(read("STRIPPED_DPS", "a.dp"), "guns stripped");
  EXPECT_EQ(install.Read("tolvex/tolvex.ini"), start);
  ASSERT_TRUE(platform::FlushProfileWrites());
  const std::string flushed =
      start + "[STRIPPED_DPS]\r\na.dp=guns stripped\r\n";
  EXPECT_EQ(install.Read("tolvex/tolvex.ini"), flushed);

  // Afterwards every write goes to the file again.
  ASSERT_TRUE(platform::WritePrivateProfileStringA("MAIN", "LAST_SAVE", "2",
                                                   "tolvex.ini"));
  const std::string written =
      "[MAIN]\r\nLAST_SAVE=2\r\n[STRIPPED_DPS]\r\n"
      "a.dp=guns stripped\r\n";
  EXPECT_EQ(install.Read("tolvex/tolvex.ini"), written);

  // Cancelled writes are gone, from the file and from reads; a flush that
  // cannot write says so and leaves the file as it was.
  platform::DeferProfileWrites("tolvex.ini");
  ASSERT_TRUE(platform::WritePrivateProfileStringA(
      "STRIPPED_DPS", "x.dp", "guns stripped", "tolvex.ini"));
  platform::CancelProfileWrites();
  EXPECT_EQ(read("STRIPPED_DPS", "x.dp"), "");
  platform::DeferProfileWrites("tolvex.ini");
  ASSERT_TRUE(platform::WritePrivateProfileStringA(
      "STRIPPED_DPS", "y.dp", "guns stripped", "tolvex.ini"));
  platform::SetFaultHook([](platform::FaultOp op, const std::string&) {
    return op == platform::FaultOp::Write;
  });
  EXPECT_FALSE(platform::FlushProfileWrites());
  platform::SetFaultHook(nullptr);
  EXPECT_NE(platform::LastErrorText(), "");
  EXPECT_EQ(install.Read("tolvex/tolvex.ini"), written);
  EXPECT_EQ(read("STRIPPED_DPS", "y.dp"), "");
}

TEST(CurrentDirectoryTest, ReportsTheSizeNeededWhenTheBufferIsShort) {
  InstallFixture install;
  char buffer[260];
  unsigned length = platform::GetCurrentDirectoryA(sizeof buffer, buffer);
  EXPECT_EQ(std::string(buffer, length), fs::current_path().string());
  char tiny[4];
  EXPECT_EQ(platform::GetCurrentDirectoryA(sizeof tiny, tiny), length + 1);
}

}  // namespace
