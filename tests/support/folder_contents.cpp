// Folder listings for the tests of the seam and of the operations.
#include "support/folder_contents.h"

#include <algorithm>

namespace testing_support {

// directory_iterator gives entries in no set order and leaves out "." and "..", so the names are
// sorted to let a test compare them with a fixed list.
std::vector<std::string> FilesIn(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(folder))
    names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

std::vector<std::string> Enumerate(platform::Disk& disk,
                                   const std::string& pattern) {
  std::vector<std::string> names;
  // Only each entry's name is kept and its kind is dropped, so a file and a folder of one name
  // look the same in the result.
  for (const platform::Entry& entry : disk.List(pattern))
    names.push_back(entry.name);
  return names;
}

}  // namespace testing_support

namespace platform {

void PrintTo(const Entry& entry, std::ostream* out) {
  // Any kind other than a file or a folder, kOther among them, prints as "other".
  const char* kind = entry.kind == EntryKind::kFile     ? "file"
                     : entry.kind == EntryKind::kFolder ? "folder"
                                                        : "other";
  *out << entry.name << " (" << kind << ")";
}

}  // namespace platform
