// A game install on the system's disk or on a MemoryDisk.
#include "support/test_game.h"

#include <algorithm>
#include <filesystem>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include "install/layout.h"
#include "profiles/backup.h"
#include "profiles/swap.h"
#include "support/game_files.h"

namespace testing_support {
namespace fs = std::filesystem;

namespace {

// The MemoryDisk's game folder; the work folder is "tolvex" inside it.
constexpr const char* kMemoryGame = "C:\\Games\\CFS2";

// Success gives 0; a failure goes to the recorder and gives 1. Backup and Swap return this number.
int Report(MessageRecorder& recorder, const platform::Status& status) {
  if (status.ok()) return 0;
  recorder.Failure(status);
  return 1;
}

}  // namespace

const char* BackendName(Backend backend) {
  return backend == Backend::kSystem ? "System" : "Memory";
}

// Prints a Backend as its name, so that test output names the backend rather than its bytes.
void PrintTo(Backend backend, std::ostream* out) {
  *out << BackendName(backend);
}

// On the system disk the InstallFixture makes everything. On the memory disk the game folder and
// its work folder come first, then an empty executable for edition 1 or 2 (other editions get
// none), and last the Install. The WriteRaw call runs while memoryInstall_ is still null, so its
// Forget is skipped.
TestGame::TestGame(Backend backend, int edition) : backend_(backend) {
  if (backend == Backend::kSystem) {
    fixture_ = std::make_unique<InstallFixture>(edition);
    return;
  }
  memory_ = std::make_unique<MemoryDisk>();
  memory_->MakeFolders(std::string(kMemoryGame) + "\\tolvex");
  if (edition == 1) WriteRaw("combatfs.exe", "");
  if (edition == 2) WriteRaw("cfs2.exe", "");
  memoryInstall_ = std::make_unique<Install>(
      std::string(kMemoryGame) + "\\tolvex", *memory_, memoryRecorder_);
}

// Exactly one of fixture_ and memory_ is set, by the backend.
Install& TestGame::install() {
  return fixture_ ? fixture_->install() : *memoryInstall_;
}

platform::Disk& TestGame::disk() {
  return fixture_ ? fixture_->systemDisk() : *memory_;
}

const std::string& TestGame::WorkDir() { return install().workDir; }

MessageRecorder& TestGame::recorder() {
  return fixture_ ? fixture_->recorder : memoryRecorder_;
}

// For example, "ships/kagero/ship.cfg" gives "C:\Games\CFS2\ships\kagero\ship.cfg".
std::string TestGame::MemoryPath(const std::string& relative) const {
  std::string path = std::string(kMemoryGame) + "\\" + relative;
  std::replace(path.begin(), path.end(), '/', '\\');
  return path;
}

void TestGame::Write(const std::string& relative, const std::string& text) {
  // Text holding no "\r" goes through Crlf. Text holding any "\r" is written as given, so a test
  // can write line ends of its own.
  WriteRaw(relative, text.find('\r') == std::string::npos ? Crlf(text) : text);
}

void TestGame::WriteRaw(const std::string& relative, const std::string& bytes) {
  if (fixture_) return fixture_->WriteRaw(relative, bytes);
  memory_->WriteFile(MemoryPath(relative), bytes);
  // Once the Install exists, its profiles are told to Forget after each memory write, so the next
  // operation does not go on with what they held before it.
  if (memoryInstall_) memoryInstall_->profiles.Forget();
}

void TestGame::MakeFolder(const std::string& relative) {
  if (fixture_) {
    fs::create_directories(fixture_->game() / relative);
  } else {
    memory_->MakeFolders(MemoryPath(relative));
  }
}

// True when a device was made. On the memory disk it always is; on Windows the system disk gets
// none; elsewhere a FIFO is made with mode 0644, and false comes back when mkfifo fails, for
// example on an existing name.
bool TestGame::MakeDevice(const std::string& relative) {
  if (memory_) {
    memory_->MakeDevice(MemoryPath(relative));
    return true;
  }
#ifdef _WIN32
  return false;
#else
  const fs::path path = fixture_->game() / relative;
  fs::create_directories(path.parent_path());
  return ::mkfifo(path.c_str(), 0644) == 0;
#endif
}

void TestGame::Remove(const std::string& relative) {
  if (fixture_) return fixture_->Remove(relative);
  memory_->Erase(MemoryPath(relative));
  memoryInstall_->profiles.Forget();
}

// On the system disk only a regular file is read: a folder or a FIFO gives "", and reading a FIFO
// could block.
std::string TestGame::Read(const std::string& relative) {
  if (memory_) return memory_->FileText(MemoryPath(relative));
  const fs::path path = fixture_->game() / relative;
  return fs::is_regular_file(path) ? fixture_->Read(relative) : std::string();
}

bool TestGame::IsFile(const std::string& relative) {
  if (memory_) return memory_->FileExists(MemoryPath(relative));
  return fs::is_regular_file(fixture_->game() / relative);
}

bool TestGame::IsFolder(const std::string& relative) {
  if (memory_) return memory_->FolderExists(MemoryPath(relative));
  return fs::is_directory(fixture_->game() / relative);
}

bool TestGame::Exists(const std::string& relative) {
  if (memory_) return memory_->Exists(MemoryPath(relative));
  return fixture_->Exists(relative);
}

// On the memory disk only files below the game folder are kept, keyed relative to it with "/":
// "C:\Games\CFS2\objects_dp\bunker.dp" becomes "objects_dp/bunker.dp", as spelled. Folders and
// devices are left out.
std::map<std::string, std::string> TestGame::Files() {
  if (fixture_) return Snapshot(fixture_->game());
  std::map<std::string, std::string> files;
  const std::string prefix = std::string(kMemoryGame) + "\\";
  for (const MemoryDisk::Item& item : memory_->Everything()) {
    if (item.kind != platform::EntryKind::kFile ||
        !item.path.starts_with(prefix))
      continue;
    std::string name = item.path.substr(prefix.size());
    std::replace(name.begin(), name.end(), '\\', '/');
    files[name] = item.bytes;
  }
  return files;
}

// Returns Report's 0 or 1, with a failure recorded on the backend's recorder.
int TestGame::Backup(int showNotice) {
  return Report(recorder(), BackupGameProfiles(install(), showNotice));
}

int TestGame::Swap(ProfileMode mode) {
  return Report(recorder(), SwapProfiles(install(), mode));
}

}  // namespace testing_support
