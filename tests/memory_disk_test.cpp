// The in-memory disk's own helpers, which tests set up and inspect games
// with: what they make is what the disk then holds and lists.
#include "support/memory_disk.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace {
using platform::EntryKind;
using testing_support::MemoryDisk;
using Item = MemoryDisk::Item;

TEST(MemoryDiskTest, HelpersMakeAndShowWhatTheDiskHolds) {
  MemoryDisk disk;
  disk.WriteFile("C:\\Game\\Objects_DP\\B.dp", "b");
  disk.WriteFile("c:/game/OBJECTS_DP/a.DP", "a");
  disk.MakeFolders("C:\\GAME\\Ships\\Yamato");
  disk.MakeDevice("C:\\Game\\objects_dp\\pipe.dp");
  disk.SetReadOnly("C:\\Game\\Objects_DP\\B.DP");
  // Rewritten under another spelling: the file keeps its own, and its flag.
  disk.WriteFile("C:\\GAME\\objects_dp\\b.DP", "bb");
  const std::vector<Item> expected = {
      {"C:", EntryKind::kFolder, "", false},
      {"C:\\Game", EntryKind::kFolder, "", false},
      {"C:\\Game\\Objects_DP", EntryKind::kFolder, "", false},
      {"C:\\Game\\Objects_DP\\a.DP", EntryKind::kFile, "a", false},
      {"C:\\Game\\Objects_DP\\B.dp", EntryKind::kFile, "bb", true},
      {"C:\\Game\\Objects_DP\\pipe.dp", EntryKind::kOther, "", false},
      {"C:\\Game\\Ships", EntryKind::kFolder, "", false},
      {"C:\\Game\\Ships\\Yamato", EntryKind::kFolder, "", false},
  };
  EXPECT_EQ(disk.Everything(), expected);
  EXPECT_EQ(disk.Names("c:\\game\\objects_dp"),
            (std::vector<std::string>{"a.DP", "B.dp", "pipe.dp"}));
  EXPECT_EQ(disk.FileText("C:\\Game\\Objects_DP\\..\\objects_dp\\B.DP"), "bb");
  EXPECT_TRUE(disk.FileExists("C:\\Game\\Objects_DP\\a.dp"));
  EXPECT_FALSE(disk.FileExists("C:\\Game\\Objects_DP\\pipe.dp"));
  EXPECT_TRUE(disk.FolderExists("C:\\Game\\ships"));
  EXPECT_FALSE(disk.FolderExists("C:\\Game\\Objects_DP\\a.dp"));

  disk.Erase("C:\\Game\\OBJECTS_DP");
  EXPECT_EQ(disk.Names("C:\\Game"), std::vector<std::string>{"Ships"});
  EXPECT_EQ(disk.List("C:\\Game\\Objects_DP\\*.dp"),
            std::vector<platform::Entry>{});
  // A set-up that cannot be made is a mistake in the test.
  EXPECT_THROW(disk.WriteFile("C:\\Game\\Ships", "x"), std::invalid_argument);
  EXPECT_THROW(disk.SetReadOnly("C:\\Game\\missing.dp"), std::invalid_argument);
}

}  // namespace
