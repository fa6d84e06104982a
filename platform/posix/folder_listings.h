// Letter-case-blind name lookups in folders, answered from listings that the
// kernel's change notifications keep current, so a walk over a large folder
// reads it once rather than once for every name it looks up.
#pragma once

#include <string>
#include <string_view>

namespace platform::posix {

enum class Lookup {
  kFound,     // `found` is set
  kAbsent,    // the folder holds no such name
  kNoFolder,  // the folder is missing or cannot be read
};

// Sets `found` to the entry of `folder` ("" for the current directory) that
// equals `name` ignoring ASCII case; of several, the first in NTFS order, so
// the choice never depends on the file system.
Lookup FindEntryIgnoringCase(const std::string& folder, std::string_view name,
                             std::string& found);

}  // namespace platform::posix
