// One small game install on either disk, the system's (a temporary folder,
// through InstallFixture) or a MemoryDisk, behind one interface: a table of
// cases then runs on both, as the operations run on every Disk.
#pragma once

#include <map>
#include <memory>
#include <ostream>
#include <string>

#include "install/install.h"
#include "support/install_fixture.h"
#include "support/memory_disk.h"

namespace testing_support {

enum class Backend { kSystem, kMemory };

// "System" or "Memory", for test names.
const char* BackendName(Backend backend);
void PrintTo(Backend backend, std::ostream* out);

class TestGame {
 public:
  // `edition`: 1 puts combatfs.exe in the game folder, 2 cfs2.exe.
  explicit TestGame(Backend backend, int edition = 2);
  TestGame(const TestGame&) = delete;
  TestGame& operator=(const TestGame&) = delete;

  Install& install();
  platform::Disk& disk();
  const std::string& WorkDir();
  MessageRecorder& recorder();

  // Paths relative to the game folder, "/" separated. Write makes every
  // "\n" a "\r\n" unless the text holds "\r" already, as the game's files
  // are; WriteRaw writes the bytes as given. Both make the folders on the
  // way.
  void Write(const std::string& relative, const std::string& text);
  void WriteRaw(const std::string& relative, const std::string& bytes);
  void MakeFolder(const std::string& relative);
  // A pipe on the system's disk, a device on the MemoryDisk: an entry that
  // is neither file nor folder. False where the system's disk can make
  // none (Windows).
  bool MakeDevice(const std::string& relative);
  // Removes the entry, with all it holds.
  void Remove(const std::string& relative);

  // The bytes of a regular file; "" for anything else.
  std::string Read(const std::string& relative);
  bool IsFile(const std::string& relative);
  bool IsFolder(const std::string& relative);
  // Whether an entry of any kind has that name.
  bool Exists(const std::string& relative);
  // Every regular file under the game folder with its bytes, by its
  // "/"-separated path relative to the game folder.
  std::map<std::string, std::string> Files();

  // The operations as a front end runs them: a failure goes to the
  // recorder under its caption; 0 on success, 1 on failure.
  int Backup(int showNotice = 0);
  int Swap(ProfileMode mode);

 private:
  std::string MemoryPath(const std::string& relative) const;

  Backend backend_;
  std::unique_ptr<InstallFixture> fixture_;
  std::unique_ptr<MemoryDisk> memory_;
  MessageRecorder memoryRecorder_;
  std::unique_ptr<Install> memoryInstall_;
};

}  // namespace testing_support
