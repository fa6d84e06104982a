// Small game installs built in a temporary folder for the end-to-end tests,
// and a recorder for the messages the program shows.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace testing_support {

// One message box as the program raised it.
struct RecordedMessage {
  platform::WindowHandle owner;
  std::string text;
  std::string caption;
  unsigned style;
  bool operator==(const RecordedMessage&) const = default;
};

// Installs itself as the message-box handler for its lifetime.
class MessageRecorder {
 public:
  MessageRecorder();
  ~MessageRecorder();
  MessageRecorder(const MessageRecorder&) = delete;
  MessageRecorder& operator=(const MessageRecorder&) = delete;

  std::vector<RecordedMessage> messages;
  // "caption: text" of each message, for compact assertions.
  std::vector<std::string> Lines() const;

 private:
  platform::MessageBoxHandler previous_;
};

// A game folder in a fresh temporary directory, with the work folder
// "tolvex" inside it. Sets g_workDir to the work folder, the current
// directory to it, g_edition to 0 and g_ownerWnd to a marker; restores the
// current directory and removes everything on destruction. Files are written
// with CRLF line endings unless the text already holds "\r".
class InstallFixture {
 public:
  explicit InstallFixture(int edition = 2);
  ~InstallFixture();
  InstallFixture(const InstallFixture&) = delete;
  InstallFixture& operator=(const InstallFixture&) = delete;

  std::filesystem::path game() const { return game_; }
  std::filesystem::path work() const { return game_ / "tolvex"; }

  // Writes `text` at `relative` (to the game folder), creating folders.
  // "\n" becomes "\r\n" unless the text already holds "\r".
  void Write(const std::string& relative, const std::string& text) const;
  // Writes bytes exactly as given.
  void WriteRaw(const std::string& relative, const std::string& bytes) const;
  std::string Read(const std::string& relative) const;
  bool Exists(const std::string& relative) const;
  void Remove(const std::string& relative) const;

  // A profile: GUNS.0/GUN.0 when `guns`, misc_data allegiance when >= 0,
  // and a gunstations section.
  static std::string Profile(bool guns, int allegiance = -1);
  // "[FLTSIM.i]\nSIM=name\n" for each name in order.
  static std::string ShipConfig(const std::vector<std::string>& sims);

  static platform::WindowHandle OwnerMarker();

 private:
  std::filesystem::path root_;
  std::filesystem::path game_;
  std::filesystem::path previousDir_;
};

}  // namespace testing_support
