// What a folder holds, as the file system and as the seam list it.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace testing_support {

// The names of a folder's entries, sorted by their bytes.
std::vector<std::string> FilesIn(const std::filesystem::path& folder);
// The names the seam's enumeration of `pattern` delivers, in its order.
std::vector<std::string> Enumerate(const std::string& pattern);

}  // namespace testing_support
