// How a batch's barrier makes the writes on one file system durable, chosen
// by what the file system is: the backends ask once per file system.
#pragma once

#include <cstdint>
#include <string_view>

namespace platform {

enum class BarrierMethod {
  // One call writes the whole file system out, every file's bytes and
  // names with it (syncfs on Linux; on NTFS one file flushed whole, with
  // the volume's ordered log).
  kWholeFileSystem,
  // Each file flushed on its own before it is renamed, and each rename made
  // durable on its own (its folder flushed, or the move written through):
  // for a file system not known to write itself out whole.
  kEachFile,
};

// Linux, by statfs's f_type: syncfs only where the kernel's file system
// writes out every dirty page and commits its journal (ext2/3/4, XFS,
// btrfs; tmpfs, which has nothing to write; overlayfs, which syncs its
// upper layer). FUSE (ntfs-3g, encrypted and network folders), NFS, CIFS
// and any type not known get each file flushed: syncfs reaches no FUSE
// daemon.
BarrierMethod BarrierMethodForLinuxType(std::uint32_t fileSystemType);

// Windows, by the volume's file system name (GetVolumeInformation): NTFS
// keeps an ordered log; FAT, FAT32, exFAT and any other do not.
BarrierMethod BarrierMethodForVolume(std::string_view fileSystemName);

}  // namespace platform
