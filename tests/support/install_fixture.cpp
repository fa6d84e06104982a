// Temporary game installs and the message recorder for end-to-end tests.
#include "support/install_fixture.h"

#include <unistd.h>

#include <algorithm>
#include <cstdint>

#include <fstream>
#include <iterator>
#include <random>
#include <sstream>
#include <stdexcept>

#include "install/layout.h"
#include "platform/system_disk.h"
#include "profiles/backup.h"
#include "profiles/swap.h"

namespace testing_support {
namespace fs = std::filesystem;

std::vector<std::string> MessageRecorder::Lines() const {
  std::vector<std::string> lines;
  for (const auto& m : messages) lines.push_back(m.caption + ": " + m.text);
  return lines;
}

InstallFixture::InstallFixture(int edition) {
  std::random_device random;
  // The process id and a random number keep apart the folders of test processes run in parallel
  // and of successive fixtures in one process.
  root_ =
      fs::temp_directory_path() / ("tolvex-test-" + std::to_string(::getpid()) +
                                   "-" + std::to_string(random()));
  game_ = root_ / "game";
  fs::create_directories(game_ / "tolvex");
  // Edition 1 or 2 picks which empty executable marks the game; any other value writes none.
  if (edition == 1) WriteRaw("combatfs.exe", "");
  if (edition == 2) WriteRaw("cfs2.exe", "");
  std::string workDir = work().string();
  // A work folder of kMaxPath characters or more throws here, before any Install exists or any
  // operation runs on it.
  if (workDir.size() >= kMaxPath)
    throw std::runtime_error("temp path too long");
  systemDisk_ = platform::NewSystemDisk();
  // The install comes last, so the WriteRaw calls above find install_ still null and skip its
  // Forget.
  install_ = std::make_unique<Install>(workDir, *systemDisk_, recorder);
}

InstallFixture::~InstallFixture() {
  // The Install goes first, while the files it works on still exist.
  install_.reset();
  std::error_code ignored;
  // Failures are swallowed so the destructor never throws; a folder that cannot be removed stays
  // in the temporary directory.
  fs::remove_all(root_, ignored);
}

void InstallFixture::UseDisk(platform::Disk& disk) {
  // The new Install starts from nothing; only the edition is carried over, so anything the old one
  // had parsed is built again through `disk`.
  const std::int32_t edition = install_->edition;
  install_ = std::make_unique<Install>(install_->workDir, disk, recorder);
  install_->edition = edition;
}

int InstallFixture::Report(const platform::Status& status) {
  if (status.ok()) return 0;
  // Only a failure reaches the recorder; success records no message.
  recorder.Failure(status);
  return 1;
}

int InstallFixture::Backup(int showNotice) {
  return Report(BackupGameProfiles(*install_, showNotice));
}

int InstallFixture::Swap(ProfileMode mode) {
  return Report(SwapProfiles(*install_, mode));
}

int InstallFixture::DetectEdition() {
  return Report(DetectGameEdition(*install_));
}

int InstallFixture::LastSave() const {
  platform::ProfileFiles fresh(*systemDisk_);
  return fresh.GetPrivateProfileIntA(kMainSection, kLastSaveKey, 0,
                                     install_->Place(kStateFile).c_str());
}

void InstallFixture::Write(const std::string& relative,
                           const std::string& text) const {
  // Text holding any "\r" counts as already formed and is written as given, so a test can write
  // mixed or bare-CR line endings.
  if (text.find('\r') != std::string::npos) return WriteRaw(relative, text);
  std::string crlf;
  // For example "a\nb\n" becomes "a\r\nb\r\n".
  for (char c : text) {
    if (c == '\n') crlf += '\r';
    crlf += c;
  }
  WriteRaw(relative, crlf);
}

void InstallFixture::WriteRaw(const std::string& relative,
                              const std::string& bytes) const {
  fs::path path = game_ / relative;
  fs::create_directories(path.parent_path());
  // trunc keeps a shorter text from leaving the tail of an earlier, longer file behind it.
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
  // Closed so the bytes are in the file before Forget lets anything read it again.
  out.close();
  // Written behind the program's back, perhaps within the file system's
  // time resolution: nothing parsed before may stand for it. (The
  // constructor writes the executable before there is an install.)
  if (install_) install_->profiles.Forget();
}

std::string InstallFixture::Read(const std::string& relative) const {
  std::ifstream in(game_ / relative, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string InstallFixture::WithShownPath(std::string message) const {
  const std::size_t at = message.find("{W}");
  if (at == std::string::npos) return message;
  // find gives npos when no line break follows; min turns that into the message's end, so the path
  // then runs to the end of the text.
  const std::size_t end = std::min(message.find('\n', at), message.size());
  // The 3 skips "{W}" itself: for "{W}\\..\\objects_dp\\a.dp" and a work folder "<game>/tolvex"
  // this gives "<game>/tolvex\\..\\objects_dp\\a.dp".
  std::string formed = install_->workDir + message.substr(at + 3, end - at - 3);
#if !defined(_WIN32)
  std::replace(formed.begin(), formed.end(), '\\', '/');
  // With the backslashes made "/", lexically_normal folds "tolvex/.." away without touching the
  // disk, giving "<game>/objects_dp/a.dp".
  formed = fs::path(formed).lexically_normal().string();
#endif
  // Only the first "{W}" in the message is replaced.
  return message.replace(at, end - at, formed);
}

bool InstallFixture::Exists(const std::string& relative) const {
  // symlink_status, so a link counts as existing even when it leads nowhere.
  return fs::exists(fs::symlink_status(game_ / relative));
}

void InstallFixture::Remove(const std::string& relative) const {
  fs::remove_all(game_ / relative);
  // The files changed behind the install's back, so what it parsed from them is dropped, as
  // WriteRaw does after a write.
  install_->profiles.Forget();
}

std::string InstallFixture::Profile(bool guns, int allegiance) {
  std::ostringstream text;
  text << "[general]\nname=made up\n";
  if (guns) text << "[GUNS.0]\nGUN.0=gun_20mm,3\n";
  if (allegiance >= 0) text << "[misc_data]\nallegiance=" << allegiance << "\n";
  text
      << "[gunstations]\nstation.0=1,2,3\nstation.1=4,5,6\n[effects]\nfire=1\n";
  return text.str();
}

std::string InstallFixture::ShipConfig(const std::vector<std::string>& sims) {
  std::ostringstream text;
  for (std::size_t i = 0; i < sims.size(); ++i)
    text << "[FLTSIM." << i << "]\nSIM=" << sims[i] << "\n";
  return text.str();
}

}  // namespace testing_support
