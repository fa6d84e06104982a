// The profile functions over a Disk: read as Windows reads profiles, parsed
// once while a file stays the same, written whole or refused, and the
// writes held back for a file written many times in a row.
#include "platform/profile_files.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/fault_disk.h"
#include "support/memory_disk.h"

namespace {
using testing_support::DiskOp;
using testing_support::FaultDisk;
using testing_support::kInjectedFault;
using testing_support::MemoryDisk;

const char* const kState = "C:\\Game\\tolvex\\tolvex.ini";
const char* const kRefused =
    "the file cannot hold this name or value as written (a line break, or a "
    "key with \"=\" or beginning with \"[\" or \";\")";

class ProfileFilesTest : public testing::Test {
 protected:
  std::string Read(const char* section, const char* key,
                   const char* path = kState) {
    char value[64];
    profiles_.GetPrivateProfileStringA(section, key, "", value, sizeof value,
                                       path);
    return value;
  }

  MemoryDisk memory_;
  FaultDisk disk_{memory_};
  platform::ProfileFiles profiles_{disk_};
};

TEST_F(ProfileFilesTest, ReadsAFileOnceWhileItStaysTheSame) {
  memory_.WriteFile(kState, "[MAIN]\r\nLAST_SAVE=1\r\n");
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(profiles_.GetPrivateProfileIntA("MAIN", "LAST_SAVE", 0, kState),
              1);
  EXPECT_EQ(disk_.Count(DiskOp::kRead), 1u);
  // Changed behind our back, to the same size: read afresh.
  memory_.WriteFile(kState, "[MAIN]\r\nLAST_SAVE=7\r\n");
  EXPECT_EQ(profiles_.GetPrivateProfileIntA("MAIN", "LAST_SAVE", 0, kState), 7);
  EXPECT_EQ(disk_.Count(DiskOp::kRead), 2u);
  // Our own write keeps the parsed file: the next read needs no disk read.
  ASSERT_TRUE(
      profiles_.WritePrivateProfileStringA("MAIN", "LAST_SAVE", "2", kState)
          .ok());
  EXPECT_EQ(memory_.FileText(kState), "[MAIN]\r\nLAST_SAVE=2\r\n");
  EXPECT_EQ(Read("main", "last_save"), "2");
  EXPECT_EQ(disk_.Count(DiskOp::kRead), 2u);
  // The path as the caller spells it is the key: another spelling of the
  // same file is parsed on its own.
  EXPECT_EQ(Read("MAIN", "LAST_SAVE", "C:\\GAME\\TOLVEX\\TOLVEX.INI"), "2");
  EXPECT_EQ(disk_.Count(DiskOp::kRead), 3u);
  profiles_.Forget();
  EXPECT_EQ(Read("MAIN", "LAST_SAVE"), "2");
  EXPECT_EQ(disk_.Count(DiskOp::kRead), 4u);
}

TEST_F(ProfileFilesTest, KeepsTheSixLastFilesParsed) {
  std::vector<std::string> paths;
  for (int i = 0; i < 7; ++i) {
    paths.push_back("C:\\Game\\f" + std::to_string(i) + ".ini");
    memory_.WriteFile(paths.back(), "[S]\r\nk=" + std::to_string(i) + "\r\n");
  }
  for (const std::string& path : paths) (void)Read("S", "k", path.c_str());
  ASSERT_EQ(disk_.Count(DiskOp::kRead), 7u);
  struct Case {
    int file;
    std::size_t reads;  // in all, after reading it
  } cases[] = {
      {6, 7},  // the last one read
      {1, 7},  // the oldest one kept
      {0, 8},  // pushed out by the seventh; reading it pushes out 2
      {3, 8}, {2, 9},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    EXPECT_EQ(Read("S", "k", paths[c.file].c_str()), std::to_string(c.file));
    EXPECT_EQ(disk_.Count(DiskOp::kRead), c.reads);
  }
}

TEST_F(ProfileFilesTest, ReadsAsWindowsReadsProfiles) {
  memory_.WriteFile(kState, "[MAIN]\r\nNAME=bunker\r\nEMPTY=\r\n");
  char value[4];
  EXPECT_EQ(profiles_.GetPrivateProfileStringA("main", "name", "def", value,
                                               sizeof value, kState),
            3u);
  EXPECT_STREQ(value, "bun");
  EXPECT_EQ(
      profiles_.GetPrivateProfileStringA("MAIN", "NAME", "", value, 1, kState),
      0u);
  EXPECT_STREQ(value, "");
  EXPECT_EQ(profiles_.GetPrivateProfileStringA("MAIN", "MISSING", "de", value,
                                               sizeof value, kState),
            2u);
  EXPECT_STREQ(value, "de");
  EXPECT_EQ(profiles_.GetPrivateProfileIntA("MAIN", "EMPTY", 7, kState), 7);
  EXPECT_EQ(profiles_.GetPrivateProfileIntA("MAIN", "NAME", 7, kState), 0);
  // A missing file and one that cannot be read both read as empty.
  EXPECT_EQ(profiles_.GetPrivateProfileIntA("MAIN", "X", 5, "C:\\none.ini"), 5);
  disk_.FailWhen(DiskOp::kRead);
  profiles_.Forget();
  EXPECT_EQ(Read("MAIN", "NAME"), "");
}

TEST_F(ProfileFilesTest, ReadProfileTellsAFileThatCannotBeReadFromAMissingOne) {
  memory_.WriteFile("C:\\Game\\good.ini", "[S]\r\nk=v\r\n");
  memory_.WriteFile("C:\\Game\\failing.ini", "[S]\r\nk=v\r\n");
  memory_.MakeFolders("C:\\Game\\folder.ini");
  memory_.MakeDevice("C:\\Game\\device.ini");
  disk_.FailWhen(DiskOp::kRead, [](const std::string& path) {
    return path.ends_with("failing.ini");
  });
  struct Case {
    const char* path;
    const char* failure;  // null: no failure
  } cases[] = {
      {"C:\\Game\\good.ini", nullptr},
      {"C:\\Game\\missing.ini", nullptr},
      {"C:\\Game\\failing.ini", kInjectedFault},
      {"C:\\Game\\folder.ini", "Is a directory"},
      {"C:\\Game\\device.ini", "Not a regular file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    const platform::Status status = profiles_.ReadProfile(c.path);
    EXPECT_EQ(status.ok(), c.failure == nullptr);
    if (c.failure) {
      EXPECT_EQ(status.text(), c.failure);
    }
  }
  EXPECT_EQ(Read("S", "k", "C:\\Game\\good.ini"), "v");
}

TEST_F(ProfileFilesTest, WritesChangeOnlyTheirLinesOrAreRefused) {
  const std::string start = "; state\r\n[MAIN]\r\nLAST_SAVE=24\r\n";
  memory_.WriteFile(kState, start);
  struct Case {
    const char* section;
    const char* key;
    const char* value;
  } refused[] = {
      {"STRIPPED_DPS", "evil\r\n[MAIN]", "x"},
      {"MAIN", "LAST_SAVE", "1\nLAST_SAVE=2"},
      {"STRIPPED_DPS", "b=c.dp", "guns stripped"},
      {"STRIPPED_DPS", ";a.dp", "guns stripped"},
  };
  for (const Case& c : refused) {
    SCOPED_TRACE(c.key);
    const platform::Status status =
        profiles_.WritePrivateProfileStringA(c.section, c.key, c.value, kState);
    ASSERT_FALSE(status.ok());
    EXPECT_EQ(status.text(), kRefused);
  }
  EXPECT_EQ(disk_.Count(DiskOp::kReplace), 0u);
  EXPECT_EQ(memory_.FileText(kState), start);

  ASSERT_TRUE(profiles_
                  .WritePrivateProfileSectionA(
                      "GUNSTATIONS", ";deleted\0station.0=1\0", kState)
                  .ok());
  EXPECT_EQ(memory_.FileText(kState),
            start + "[GUNSTATIONS]\r\n;deleted\r\nstation.0=1\r\n");
  // A missing file is made with CRLF lines.
  const char* fresh = "C:\\Game\\tolvex\\new.ini";
  ASSERT_TRUE(profiles_.WritePrivateProfileStringA("S", "k", "v", fresh).ok());
  EXPECT_EQ(memory_.FileText(fresh), "[S]\r\nk=v\r\n");
}

TEST_F(ProfileFilesTest, AFailedReadOrWriteLeavesTheFileAsItWas) {
  const std::string start = "[MAIN]\r\nLAST_SAVE=24\r\n";
  memory_.WriteFile(kState, start);
  // A file there that cannot be read is not overwritten.
  disk_.FailWhen(DiskOp::kRead);
  platform::Status status =
      profiles_.WritePrivateProfileStringA("MAIN", "LAST_SAVE", "2", kState);
  ASSERT_FALSE(status.ok());
  EXPECT_EQ(status.text(), kInjectedFault);
  EXPECT_EQ(disk_.Count(DiskOp::kReplace), 0u);
  disk_.ClearFaults();
  // A write that fails says why, and reads see the file as it is.
  disk_.FailWhen(DiskOp::kReplace);
  status =
      profiles_.WritePrivateProfileStringA("MAIN", "LAST_SAVE", "2", kState);
  ASSERT_FALSE(status.ok());
  EXPECT_EQ(status.text(), kInjectedFault);
  EXPECT_EQ(memory_.FileText(kState), start);
  EXPECT_EQ(Read("MAIN", "LAST_SAVE"), "24");
  // A read-only file gives the disk's reason.
  disk_.ClearFaults();
  memory_.SetReadOnly(kState);
  status =
      profiles_.WritePrivateProfileStringA("MAIN", "LAST_SAVE", "2", kState);
  EXPECT_EQ(status.text(), "Permission denied");
  EXPECT_EQ(Read("MAIN", "LAST_SAVE"), "24");
}

TEST_F(ProfileFilesTest, DeferredWritesReachTheFileOnceWhenFlushed) {
  const std::string start = "[MAIN]\r\nLAST_SAVE=1\r\n";
  memory_.WriteFile(kState, start);

  // Held: reads see the writes, the file does not; a key the file could
  // not hold is refused at once.
  profiles_.DeferWrites(kState);
  ASSERT_TRUE(profiles_
                  .WritePrivateProfileStringA("STRIPPED_DPS", "a.dp",
                                              "guns stripped", kState)
                  .ok());
  ASSERT_TRUE(profiles_
                  .WritePrivateProfileStringA("STRIPPED_DPS", "A.DP",
                                              "guns stripped", kState)
                  .ok());
  EXPECT_EQ(profiles_
                .WritePrivateProfileStringA("STRIPPED_DPS", "b=c.dp",
                                            "guns stripped", kState)
                .text(),
            kRefused);
  EXPECT_EQ(Read("STRIPPED_DPS", "a.dp"), "guns stripped");
  EXPECT_EQ(memory_.FileText(kState), start);
  EXPECT_EQ(disk_.Count(DiskOp::kReplace), 0u);
  ASSERT_TRUE(profiles_.FlushWrites().ok());
  EXPECT_EQ(disk_.Count(DiskOp::kReplace), 1u);
  const std::string flushed =
      start + "[STRIPPED_DPS]\r\na.dp=guns stripped\r\n";
  EXPECT_EQ(memory_.FileText(kState), flushed);

  // Afterwards every write goes to the file again.
  ASSERT_TRUE(
      profiles_.WritePrivateProfileStringA("MAIN", "LAST_SAVE", "2", kState)
          .ok());
  const std::string written =
      "[MAIN]\r\nLAST_SAVE=2\r\n[STRIPPED_DPS]\r\na.dp=guns stripped\r\n";
  EXPECT_EQ(memory_.FileText(kState), written);

  // Cancelled writes are gone, from the file and from reads; a flush that
  // cannot write says why and leaves the file as it was.
  profiles_.DeferWrites(kState);
  ASSERT_TRUE(profiles_
                  .WritePrivateProfileStringA("STRIPPED_DPS", "x.dp",
                                              "guns stripped", kState)
                  .ok());
  profiles_.CancelWrites();
  EXPECT_EQ(Read("STRIPPED_DPS", "x.dp"), "");
  profiles_.DeferWrites(kState);
  ASSERT_TRUE(profiles_
                  .WritePrivateProfileStringA("STRIPPED_DPS", "y.dp",
                                              "guns stripped", kState)
                  .ok());
  disk_.FailWhen(DiskOp::kReplace);
  const platform::Status flush = profiles_.FlushWrites();
  ASSERT_FALSE(flush.ok());
  EXPECT_EQ(flush.text(), kInjectedFault);
  EXPECT_EQ(memory_.FileText(kState), written);
  EXPECT_EQ(Read("STRIPPED_DPS", "y.dp"), "");
  // A flush with nothing held writes nothing.
  disk_.ClearCalls();
  profiles_.DeferWrites(kState);
  EXPECT_TRUE(profiles_.FlushWrites().ok());
  EXPECT_EQ(disk_.Count(DiskOp::kReplace), 0u);
}

}  // namespace
