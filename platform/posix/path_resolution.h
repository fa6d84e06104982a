// Windows-style paths on a POSIX file system: "\" separators, and every
// component matched ignoring ASCII case when the exact name is missing.
#pragma once

#include <string>
#include <string_view>

#include "platform/posix/folder_listings.h"

namespace platform::posix {

// The path with "/" separators, each existing component spelled as it is on
// disk. Components from the first one that exists in no case on are kept as
// given, so a new file is created under the name the caller chose.
// `found`, when given, is set false when the path is sure not to exist.
// Names are looked up through `listings`.
std::string ResolvePath(FolderListings& listings, std::string_view path,
                        bool* found = nullptr);

// The folder part of `path` ("/" separators): "." for a bare name, "/" for
// a name at the root.
std::string_view FolderOf(std::string_view path);

// `folder` + "/" + `name`; `name` alone in an empty folder (the current one).
std::string Join(const std::string& folder, std::string_view name);

}  // namespace platform::posix
