// The barrier chosen per file system: syncfs (or one flush per NTFS volume)
// only where the file system is known to write itself out whole, each file
// flushed on its own everywhere else.
#include "platform/barrier_method.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

using platform::BarrierMethod;
using platform::BarrierMethodForLinuxType;
using platform::BarrierMethodForVolume;

// statfs's f_type, as the kernel's file systems give it.
TEST(BarrierMethodTest, LinuxTypesThatWriteThemselvesOutWholeGetSyncfs) {
  const struct {
    std::uint32_t type;
    const char* name;
    BarrierMethod method;
  } cases[] = {
      {0xEF53, "ext2/ext3/ext4", BarrierMethod::kWholeFileSystem},
      {0x58465342, "XFS", BarrierMethod::kWholeFileSystem},
      {0x9123683E, "btrfs", BarrierMethod::kWholeFileSystem},
      {0x01021994, "tmpfs", BarrierMethod::kWholeFileSystem},
      {0x794C7630, "overlayfs", BarrierMethod::kWholeFileSystem},
      // syncfs reaches no FUSE daemon: ntfs-3g, gocryptfs, sshfs, mergerfs.
      {0x65735546, "FUSE", BarrierMethod::kEachFile},
      {0x65735543, "FUSE control", BarrierMethod::kEachFile},
      {0x6969, "NFS", BarrierMethod::kEachFile},
      {0xFF534D42, "CIFS", BarrierMethod::kEachFile},
      {0xFE534D42, "SMB2", BarrierMethod::kEachFile},
      {0x5346544E, "NTFS (ntfs3)", BarrierMethod::kEachFile},
      {0x4D44, "FAT (vfat)", BarrierMethod::kEachFile},
      {0x2011BAB0, "exFAT", BarrierMethod::kEachFile},
      {0xF2F52010, "F2FS", BarrierMethod::kEachFile},
      {0x9FA0, "procfs", BarrierMethod::kEachFile},
      {0, "unknown", BarrierMethod::kEachFile},
      {0xFFFFFFFF, "unknown", BarrierMethod::kEachFile},
  };
  for (const auto& c : cases)
    EXPECT_EQ(BarrierMethodForLinuxType(c.type), c.method) << c.name;
}

// The name GetVolumeInformation gives: only NTFS keeps an ordered log.
TEST(BarrierMethodTest, OnlyNtfsVolumesAreFlushedOncePerVolume) {
  const struct {
    const char* name;
    BarrierMethod method;
  } cases[] = {
      {"NTFS", BarrierMethod::kWholeFileSystem},
      {"ntfs", BarrierMethod::kWholeFileSystem},
      {"FAT", BarrierMethod::kEachFile},
      {"FAT32", BarrierMethod::kEachFile},
      {"exFAT", BarrierMethod::kEachFile},
      {"ReFS", BarrierMethod::kEachFile},
      {"UDF", BarrierMethod::kEachFile},
      {"NTFS3", BarrierMethod::kEachFile},
      {"", BarrierMethod::kEachFile},
  };
  for (const auto& c : cases)
    EXPECT_EQ(BarrierMethodForVolume(c.name), c.method) << c.name;
}

}  // namespace
