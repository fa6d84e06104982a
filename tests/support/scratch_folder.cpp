// Temporary folders for the backend tests.
#include "support/scratch_folder.h"

#include <fstream>
#include <iterator>
#include <random>

namespace testing_support {
namespace fs = std::filesystem;

// Two random_device draws name the folder, so runs side by side get different folders. The
// throwing filesystem calls make a folder that cannot be made fail the test at once.
ScratchFolder::ScratchFolder() {
  std::random_device random;
  root_ =
      fs::temp_directory_path() / ("tolvex-disk-" + std::to_string(random()) +
                                   "-" + std::to_string(random()));
  fs::create_directories(root_);
  // The name as the system spells it, so that paths compare as the disk
  // gives them back.
  root_ = fs::canonical(root_);
}

ScratchFolder::~ScratchFolder() {
  // The error_code overload keeps the destructor from throwing; a folder that cannot be removed is
  // left behind.
  std::error_code ignored;
  fs::remove_all(root_, ignored);
}

// For example, "a/b.dp" gives the root, then "\a\b.dp". A "/" in the root becomes "\" too. An
// empty `relative` gives the root alone, with no separator after it.
std::string ScratchFolder::DiskPath(std::string_view relative) const {
  std::string path = root_.string();
  if (!relative.empty()) {
    path += '\\';
    path += relative;
  }
  for (char& c : path)
    if (c == '/') c = '\\';
  return path;
}

void ScratchFolder::Write(std::string_view relative,
                          std::string_view bytes) const {
  const fs::path file = root_ / fs::path(relative);
  fs::create_directories(file.parent_path());
  // trunc replaces an existing file whole, and binary keeps "\r\n" and every other byte as given.
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string ScratchFolder::Read(std::string_view relative) const {
  // A file that cannot be opened leaves the stream failed, and the iterator range is then empty:
  // "".
  std::ifstream in(root_ / fs::path(relative), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void ScratchFolder::MakeFolder(std::string_view relative) const {
  fs::create_directories(root_ / fs::path(relative));
}

}  // namespace testing_support
