// The fuzz targets' scratch install: one per process, refilled per run.
#include "fuzz/scratch_install.h"

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

#include "platform/system_disk.h"

namespace fuzz_support {
namespace fs = std::filesystem;

ScratchInstall& ScratchInstall::Get() {
  static ScratchInstall install;
  return install;
}

ScratchInstall::ScratchInstall() : disk_(platform::NewSystemDisk()) {
  fs::path base = fs::temp_directory_path();
  std::error_code error;
  if (!std::getenv("TMPDIR") && fs::is_directory("/dev/shm", error))
    base = "/dev/shm";
  root_ = base / ("tolvex-fuzz-" + std::to_string(::getpid()));
  fs::remove_all(root_, error);
  fs::create_directories(work());
  install_ = std::make_unique<Install>(work().string(), *disk_, messages_);
  // The scratch folder goes with the process, however the run ends.
  static const fs::path cleanup = root_;
  std::atexit([] {
    std::error_code ignored;
    fs::remove_all(cleanup, ignored);
  });
}

void ScratchInstall::Write(const std::string& relative,
                           const std::string& bytes) const {
  fs::path path = game() / relative;
  fs::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
  out.close();
  // Rewritten within the file system's time resolution, perhaps with the
  // same size: nothing parsed before may stand for it.
  install_->profiles.Forget();
}

void ScratchInstall::Remove(const std::string& relative) const {
  std::error_code ignored;
  fs::remove_all(game() / relative, ignored);
  install_->profiles.Forget();
}

std::map<std::string, std::string> ScratchInstall::Snapshot() const {
  std::map<std::string, std::string> files;
  const std::size_t rootLength = root_.native().size() + 1;
  for (const auto& entry : fs::recursive_directory_iterator(root_)) {
    std::string name = entry.path().native().substr(rootLength);
    if (entry.is_directory()) {
      files[name + "/"] = "";
    } else {
      std::ifstream in(entry.path(), std::ios::binary);
      files[name] = std::string(std::istreambuf_iterator<char>(in), {});
    }
  }
  return files;
}

std::vector<std::string> ScratchInstall::TakeMessages() {
  std::vector<std::string> taken;
  taken.swap(messages_.lines);
  return taken;
}

}  // namespace fuzz_support
