// The file systems whose barrier is one call for the whole file system.
#include "platform/barrier_method.h"

#include <algorithm>
#include <array>

#include "platform/name_matching.h"

namespace platform {

BarrierMethod BarrierMethodForLinuxType(std::uint32_t fileSystemType) {
  // The values of <linux/magic.h>, written out so that the table is the
  // same on every system that builds it.
  constexpr std::array<std::uint32_t, 5> kWritesItselfOutWhole = {
      0xEF53,      // EXT2/3/4_SUPER_MAGIC
      0x58465342,  // XFS_SUPER_MAGIC
      0x9123683E,  // BTRFS_SUPER_MAGIC
      0x01021994,  // TMPFS_MAGIC
      0x794C7630,  // OVERLAYFS_SUPER_MAGIC
  };
  return std::find(kWritesItselfOutWhole.begin(), kWritesItselfOutWhole.end(),
                   fileSystemType) != kWritesItselfOutWhole.end()
             ? BarrierMethod::kWholeFileSystem
             : BarrierMethod::kEachFile;
}

BarrierMethod BarrierMethodForVolume(std::string_view fileSystemName) {
  return FoldedName(fileSystemName) == "NTFS" ? BarrierMethod::kWholeFileSystem
                                              : BarrierMethod::kEachFile;
}

}  // namespace platform
