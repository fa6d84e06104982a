// What the shared half of the seam (profiles, messages, faults) needs from
// the backend of the system it runs on, and the error state they share.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace platform::internal {

// Identifies one version of a file: changes whenever the file is replaced
// or written, so a parsed copy keyed by it is never stale.
struct FileStamp {
  std::uint64_t device = 0, inode = 0, size = 0, modified = 0, changed = 0;
  bool operator==(const FileStamp&) const = default;
};

// Backend: the stamp of the regular file at `path` (after the backend's own
// path resolution); false when it is missing or not a regular file.
bool GetFileStamp(const char* path, FileStamp& stamp);

// Shared: the handle _findfirst returns for the entries a backend
// selected, which are handed out in NTFS order, the first into `first`;
// -1 when there are none.
std::intptr_t OpenEnumeration(std::vector<FindData> entries, FindData* first);

// Shared: records why the current call fails, for LastErrorText().
void SetLastError(std::string reason);
// Shared: asks the installed fault hook; on an injected fault records the
// reason and returns true.
bool InjectedFault(FaultOp op, const std::string& path);

// True when the text holds a line break, which would inject lines.
bool HoldsLineBreak(const char* text);

}  // namespace platform::internal
