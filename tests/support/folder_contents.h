// What a folder holds, as the file system and as a Disk list it.
#pragma once

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "platform/disk.h"

namespace testing_support {

// The names of a folder's entries, sorted by their bytes.
std::vector<std::string> FilesIn(const std::filesystem::path& folder);
// The names `disk` lists for `pattern`, in its order.
std::vector<std::string> Enumerate(platform::Disk& disk,
                                   const std::string& pattern);

}  // namespace testing_support

namespace platform {
// How a test's failure message shows an entry: "yamato (folder)".
void PrintTo(const Entry& entry, std::ostream* out);
}  // namespace platform
