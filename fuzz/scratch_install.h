// A game install in a scratch folder that the file-reading fuzz targets
// refill on every run, and a record of the messages the program shows.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace fuzz_support {

// Created once per process under $TMPDIR (or /dev/shm when it exists, for
// speed): ROOT/game with the work folder ROOT/game/tolvex, which becomes the
// current directory and g_workDir. Messages are recorded, not shown.
class ScratchInstall {
 public:
  static ScratchInstall& Get();

  std::filesystem::path root() const { return root_; }
  std::filesystem::path game() const { return root_ / "game"; }
  std::filesystem::path work() const { return root_ / "game" / "tolvex"; }

  // Writes bytes at `relative` to the game folder, creating folders.
  void Write(const std::string& relative, const std::string& bytes) const;
  // Removes `relative` (to the game folder) and everything under it.
  void Remove(const std::string& relative) const;
  // Every file under the scratch root (relative, "/"-separated) with its
  // bytes; folders end in "/" and map to "".
  std::map<std::string, std::string> Snapshot() const;

  // "caption: text" of each message since the last call, which clears them.
  std::vector<std::string> TakeMessages();

 private:
  ScratchInstall();
  std::filesystem::path root_;
  std::vector<std::string> messages_;
};

}  // namespace fuzz_support
