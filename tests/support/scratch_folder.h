// A fresh temporary folder for the tests of the real disks, removed with all
// it holds when the test ends, and its entries named as a Disk takes them.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace testing_support {

class ScratchFolder {
 public:
  ScratchFolder();
  ~ScratchFolder();
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  const std::filesystem::path& path() const { return root_; }
  // `relative` ("/"-separated) as a Disk is given it: the folder's full path
  // and `relative`, every separator a "\".
  std::string DiskPath(std::string_view relative = {}) const;

  // Writes the bytes exactly, making the folders on the way.
  void Write(std::string_view relative, std::string_view bytes) const;
  // The file's bytes; "" when it cannot be read.
  std::string Read(std::string_view relative) const;
  void MakeFolder(std::string_view relative) const;

 private:
  std::filesystem::path root_;
};

}  // namespace testing_support
