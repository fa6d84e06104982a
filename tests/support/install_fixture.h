// Small game installs built in a temporary folder for the end-to-end tests,
// and a recorder for the messages the program shows.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "install/install.h"
#include "install/messages.h"
#include "install/profile_mode.h"
#include "platform/disk.h"
#include "platform/status.h"

namespace testing_support {

// Keeps every message in the order it was raised.
class MessageRecorder final : public Messages {
 public:
  void Show(const Message& message) override { messages.push_back(message); }

  std::vector<Message> messages;
  // "caption: text" of each message, for compact assertions.
  std::vector<std::string> Lines() const;
};

// A game folder in a fresh temporary directory, with the work folder
// "tolvex" inside it, and an Install on it over the system's disk whose
// messages go to `recorder`. Removes everything on destruction. Files are
// written with CRLF line endings unless the text already holds "\r".
class InstallFixture {
 public:
  explicit InstallFixture(int edition = 2);
  ~InstallFixture();
  InstallFixture(const InstallFixture&) = delete;
  InstallFixture& operator=(const InstallFixture&) = delete;

  std::filesystem::path game() const { return game_; }
  std::filesystem::path work() const { return game_ / "tolvex"; }

  // The install the operations run on, and the disk under it.
  Install& install() { return *install_; }
  // The work folder as every path is formed from it.
  const std::string& WorkDir() const { return install_->workDir; }
  platform::Disk& systemDisk() { return *systemDisk_; }
  // From now on the install reaches the files through `disk` (a fault
  // wrapper around systemDisk(), say), which must outlive the fixture's use.
  // The edition found so far is kept.
  void UseDisk(platform::Disk& disk);

  // The operations as a front end runs them: a failure goes to the recorder
  // under its caption; 0 on success, 1 on failure.
  int Backup(int showNotice);
  int Swap(ProfileMode mode);
  int DetectEdition();

  // "LAST_SAVE" as the state file holds it now, read afresh through the
  // system's disk (no fault wrapper, nothing parsed before); 0 when none.
  int LastSave() const;

  // Writes `text` at `relative` (to the game folder), creating folders.
  // "\n" becomes "\r\n" unless the text already holds "\r".
  void Write(const std::string& relative, const std::string& text) const;
  // Writes bytes exactly as given.
  void WriteRaw(const std::string& relative, const std::string& bytes) const;
  std::string Read(const std::string& relative) const;
  // A path formed from the work folder ("{W}\\..\\objects_dp\\a.dp" and
  // the text after it up to a line break, in `message`) as a message shows
  // it: on Windows as formed, elsewhere in the POSIX form
  // (<game>/objects_dp/a.dp). Returns `message` with it replaced.
  std::string WithShownPath(std::string message) const;
  bool Exists(const std::string& relative) const;
  void Remove(const std::string& relative) const;

  // A profile: GUNS.0/GUN.0 when `guns`, misc_data allegiance when >= 0,
  // and a gunstations section.
  static std::string Profile(bool guns, int allegiance = -1);
  // "[FLTSIM.i]\nSIM=name\n" for each name in order.
  static std::string ShipConfig(const std::vector<std::string>& sims);

  MessageRecorder recorder;

 private:
  int Report(const platform::Status& status);

  std::filesystem::path root_;
  std::filesystem::path game_;
  std::unique_ptr<platform::Disk> systemDisk_;
  std::unique_ptr<Install> install_;
};

}  // namespace testing_support
