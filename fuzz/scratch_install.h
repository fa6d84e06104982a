// A game install in a scratch folder that the file-reading fuzz targets
// refill on every run, with the Install the operations run on.
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "install/install.h"
#include "install/messages.h"
#include "platform/disk.h"

namespace fuzz_support {

// Created once per process under $TMPDIR (or /dev/shm when it exists, for
// speed): ROOT/game with the work folder ROOT/game/tolvex, and an Install on
// it over the system's disk whose messages are recorded, not shown.
class ScratchInstall {
 public:
  static ScratchInstall& Get();

  std::filesystem::path root() const { return root_; }
  std::filesystem::path game() const { return root_ / "game"; }
  std::filesystem::path work() const { return root_ / "game" / "tolvex"; }

  // The install the operations run on; its edition is the target's to set.
  Install& install() { return *install_; }

  // Writes bytes at `relative` to the game folder, creating folders.
  void Write(const std::string& relative, const std::string& bytes) const;
  // Removes `relative` (to the game folder) and everything under it.
  void Remove(const std::string& relative) const;
  // Every file under the scratch root (relative, "/"-separated) with its
  // bytes; folders end in "/" and map to "".
  std::map<std::string, std::string> Snapshot() const;

  // "caption: text" of each message posted to the install since the last
  // call, which clears them.
  std::vector<std::string> TakeMessages();

 private:
  class Recorder final : public Messages {
   public:
    void Show(const Message& message) override {
      lines.push_back(message.caption + ": " + message.text);
    }
    std::vector<std::string> lines;
  };

  ScratchInstall();
  std::filesystem::path root_;
  std::unique_ptr<platform::Disk> disk_;
  Recorder messages_;
  std::unique_ptr<Install> install_;
};

}  // namespace fuzz_support
