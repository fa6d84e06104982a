// The backup's reading of a ship configuration, whatever "ship.cfg" holds:
// it copies exactly the gun-carrying profiles its "FLTSIM.%i"/"SIM" list
// names, fails with the right message where the list names something that
// does not open, and touches nothing outside the backup tree and the state
// file: no value reaches beyond the ship's own folder.
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

#include "fuzz/ini_reference.h"
#include "fuzz/scratch_install.h"
#include "install/layout.h"
#include "platform/status.h"
#include "profiles/backup.h"

namespace {

using fuzz_support::Require;

const std::string kGuns = "[GUNS.0]\r\nGUN.0=gun_20mm,1\r\n";
const std::string kNoGuns = "[misc_data]\r\nallegiance=1\r\n";

// The ship's profiles as they lie in its folder; letter case as on disk.
const std::map<std::string, std::string> kShipProfiles = {
    {"a.dp", kGuns}, {"B.DP", kGuns}, {"c.dp", kNoGuns}};

void PrepareInstall(fuzz_support::ScratchInstall& install) {
  static bool prepared = false;
  if (prepared) return;
  prepared = true;
  install.Write("cfs2.exe", "");
  install.Write("objects_dp/gun.dp", kGuns);
  for (const auto& [name, bytes] : kShipProfiles)
    install.Write("ships/boat/" + name, bytes);
  // Bait beside and above the game folder, for a value that would climb out.
  install.Write("ships/bait.dp", kGuns);
  install.Write("bait.dp", kGuns);
  install.Write("../bait.dp", kGuns);
}

const std::string* ShipProfile(const std::string& fileName,
                               std::string* spelling) {
  for (const auto& [name, bytes] : kShipProfiles)
    if (fuzz_support::EqualFolded(name, fileName)) {
      *spelling = name;
      return &bytes;
    }
  return nullptr;
}

struct Outcome {
  std::map<std::string, std::string> files;
  std::vector<std::string> messages;
};

// The backup by its rules, on the snapshot taken before it ran, in the work
// folder `workDir`.
Outcome BackUpByTheRules(std::map<std::string, std::string> files,
                         const std::string& config,
                         const std::string& workDir) {
  const std::string caption = "Unable to complete backup: ";
  files["game/tolvex/backups/"] = "";
  files["game/tolvex/backups/objects_dp/"] = "";
  files["game/tolvex/backups/ships/"] = "";
  files["game/tolvex/backups/objects_dp/gun.dp"] = kGuns;
  const auto ini = fuzz_support::ReadReference(config);
  bool seen = false;
  for (int i = 0;; ++i) {
    auto value = ini.Find("FLTSIM." + std::to_string(i), "SIM");
    std::string sim = value.value_or("").substr(0, 259);
    if (sim.empty()) break;
    sim = sim.substr(0, sim.find('\0'));
    std::string path = workDir + "\\..\\ships\\boat\\" + sim + ".dp";
    if (path.size() >= kMaxPath)
      return {files,
              {caption + "Path too long (over 259 characters): " + path}};
    std::string spelling;
    const std::string* bytes = sim.find_first_of("\\/:") == std::string::npos
                                   ? ShipProfile(sim + ".dp", &spelling)
                                   : nullptr;
    if (!bytes)
      return {files,
              {caption +
               "Error is original ship config 'boat.cfg', "
               "could not open " +
               sim + ".dp"}};
    seen = true;
    if (*bytes == kGuns) {
      files["game/tolvex/backups/ships/boat/"] = "";
      // A copy aimed at a name present in another case lands on it.
      bool present = false;
      for (auto& [name, content] : files)
        if (fuzz_support::EqualFolded(
                name, "game/tolvex/backups/ships/boat/" + sim + ".dp")) {
          content = *bytes;
          present = true;
        }
      if (!present)
        files["game/tolvex/backups/ships/boat/" + sim + ".dp"] = *bytes;
    }
  }
  if (!seen) return {files, {caption + "Could not locate any original ships"}};
  files["game/tolvex/tolvex.ini"] = "[MAIN]\r\nLAST_SAVE=4\r\n";
  return {files, {}};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  auto& install = fuzz_support::ScratchInstall::Get();
  PrepareInstall(install);
  install.Remove("tolvex/backups");
  install.Remove("tolvex/tolvex.ini");
  const std::string config(reinterpret_cast<const char*>(data), size);
  install.Write("ships/boat/ship.cfg", config);
  // Everything but ship.cfg is the same before every run.
  static const auto unchanged = install.Snapshot();
  auto before = unchanged;
  before["game/ships/boat/ship.cfg"] = config;

  const platform::Status result = BackupGameProfiles(install.install(), 0);
  Require(install.TakeMessages().empty(), "the backup showed a message itself");
  const Outcome expected =
      BackUpByTheRules(before, config, install.install().workDir);
  // What a front end shows: the failure that came back, under its caption.
  std::vector<std::string> messages;
  if (!result.ok()) messages.push_back(result.caption() + ": " + result.text());
  Require(messages == expected.messages, "the messages differ");
  Require(result.ok() == expected.messages.empty(),
          "the result differs from the rules'");
  Require(install.Snapshot() == expected.files,
          "the files differ from what the rules copy");
  return 0;
}
