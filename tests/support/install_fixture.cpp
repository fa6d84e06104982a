// Temporary game installs and the message recorder for end-to-end tests.
#include "support/install_fixture.h"

#include <unistd.h>

#include <fstream>
#include <iterator>
#include <random>
#include <sstream>
#include <stdexcept>

#include "install/layout.h"

namespace testing_support {
namespace fs = std::filesystem;

MessageRecorder::MessageRecorder() {
  previous_ = platform::SetMessageBoxHandler(
      [this](platform::WindowHandle owner, const std::string& text,
             const std::string& caption, unsigned style) {
        messages.push_back({owner, text, caption, style});
        return platform::kIdOk;
      });
}

MessageRecorder::~MessageRecorder() {
  platform::SetMessageBoxHandler(std::move(previous_));
}

std::vector<std::string> MessageRecorder::Lines() const {
  std::vector<std::string> lines;
  for (const auto& m : messages) lines.push_back(m.caption + ": " + m.text);
  return lines;
}

platform::WindowHandle InstallFixture::OwnerMarker() {
  static int marker;
  return &marker;
}

InstallFixture::InstallFixture(int edition) {
  std::random_device random;
  root_ =
      fs::temp_directory_path() / ("tolvex-test-" + std::to_string(::getpid()) +
                                   "-" + std::to_string(random()));
  game_ = root_ / "game";
  fs::create_directories(game_ / "tolvex");
  if (edition == 1) WriteRaw("combatfs.exe", "");
  if (edition == 2) WriteRaw("cfs2.exe", "");
  previousDir_ = fs::current_path();
  fs::current_path(work());
  std::string workDir = work().string();
  if (workDir.size() >= kMaxPath)
    throw std::runtime_error("temp path too long");
  std::snprintf(g_workDir, kMaxPath, "%s", workDir.c_str());
  g_edition = kEditionUnknown;
  g_ownerWnd = OwnerMarker();
  platform::FlushProfileCache();
}

InstallFixture::~InstallFixture() {
  std::error_code ignored;
  fs::current_path(previousDir_, ignored);
  platform::SetFaultHook(nullptr);
  platform::FlushProfileCache();
  fs::remove_all(root_, ignored);
}

void InstallFixture::Write(const std::string& relative,
                           const std::string& text) const {
  if (text.find('\r') != std::string::npos) return WriteRaw(relative, text);
  std::string crlf;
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
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
  out.close();
  platform::FlushProfileCache();
}

std::string InstallFixture::Read(const std::string& relative) const {
  std::ifstream in(game_ / relative, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

bool InstallFixture::Exists(const std::string& relative) const {
  return fs::exists(fs::symlink_status(game_ / relative));
}

void InstallFixture::Remove(const std::string& relative) const {
  fs::remove_all(game_ / relative);
  platform::FlushProfileCache();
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
