// Folder listings for the tests of the seam and of the operations.
#include "support/folder_contents.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>

#include "platform/platform.h"

namespace testing_support {

std::vector<std::string> FilesIn(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(folder))
    names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

std::vector<std::string> Enumerate(const std::string& pattern) {
  std::vector<std::string> names;
  platform::FindData data;
  std::intptr_t handle = platform::_findfirst(pattern.c_str(), &data);
  if (handle == -1) return names;
  do names.push_back(data.name);
  while (platform::_findnext(handle, &data) == 0);
  EXPECT_EQ(platform::_findclose(handle), 0);
  return names;
}

}  // namespace testing_support
