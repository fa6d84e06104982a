// Swap and restore end to end on small installs backed up by the real
// backup: which profiles lose their guns for which mission, the state file,
// every failure with its caption, and the guarantees around faulty writes.
#include "profiles/swap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "install/layout.h"
#include "platform/display_path.h"
#include "platform/status.h"
#include "profiles/backup.h"
#include "profiles/rebackup.h"
#include "support/disk_calls.h"
#include "support/failure_kind.h"
#include "support/game_files.h"
#include "support/install_fixture.h"

// Allocation failure on demand: when armed, the N-th allocation from now
// throws, once. Inert unless a test arms it.
namespace {
long g_allocationsUntilFailure = -1;
}  // namespace

// GCC pairs the inlined std::malloc with the operator delete below and
// warns; both sides of the pair are ours and match.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size) {
  if (g_allocationsUntilFailure >= 0 && g_allocationsUntilFailure-- == 0)
    throw std::bad_alloc();
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop

namespace {
namespace fs = std::filesystem;
using testing_support::Crlf;
using testing_support::InstallFixture;
using testing_support::Snapshot;

const std::string kStrippedStations = "[gunstations]\r\n;deleted by TOLVEX\r\n";

// The profile as a strip leaves it: its gunstations lines replaced.
std::string Stripped(std::string profile) {
  std::string stations =
      "[gunstations]\r\nstation.0=1,2,3\r\nstation.1=4,5,6\r\n";
  auto at = profile.find(stations);
  if (at == std::string::npos) return "(profile has no gunstations)";
  return profile.replace(at, stations.size(), kStrippedStations);
}

std::string StateFile(int lastSave, const std::vector<std::string>& stripped) {
  std::string text = "[MAIN]\r\nLAST_SAVE=" + std::to_string(lastSave) +
                     "\r\n[STRIPPED_DPS]\r\n";
  for (const auto& name : stripped) text += name + "=guns stripped\r\n";
  return text;
}

// Writes the game's files, backs them up with the real backup and expects
// it to succeed; the recorder starts empty for the test from then on.
void BackUp(InstallFixture& install,
            const std::map<std::string, std::string>& files) {
  for (const auto& [path, text] : files) install.Write(path, text);
  ASSERT_EQ(install.Backup(0), 0)
      << testing::PrintToString(install.recorder.Lines());
  install.recorder.messages.clear();
}

// The mission "unit_type.N" sections for (name, allegiance) pairs, type ids
// 100, 101, ...; allegiance -1 is left out.
std::string UnitTypes(const std::vector<std::pair<std::string, int>>& types) {
  std::string text;
  for (std::size_t i = 0; i < types.size(); ++i) {
    text += "[unit_type." + std::to_string(i) +
            "]\ntype_id=" + std::to_string(100 + i) +
            "\nname=" + types[i].first + "\n";
    if (types[i].second != -1)
      text += "allegiance=" + std::to_string(types[i].second) + "\n";
  }
  return text;
}

TEST(SwapTest, StripsByTheMissionsSides) {
  struct Profile {
    std::string name;
    int ownSide;  // misc_data allegiance; -1 none
  };
  struct Case {
    const char* name;
    std::string mission;
    std::vector<Profile> profiles;
    ProfileMode mode;
    std::vector<std::string> stripped;  // in the run's order
  } cases[] = {
      {"a name that begins with the base name matches",
       UnitTypes({{"Bunker Large", 2}, {"Pillbox", 1}}),
       {{"bunker.dp", 1}, {"pillbox.dp", 2}, {"tank.dp", 2}},
       AxisFriendly,
       {"bunker.dp"}},
      {"the same mission, the other side",
       UnitTypes({{"Bunker Large", 2}, {"Pillbox", 1}}),
       {{"bunker.dp", 1}, {"pillbox.dp", 2}, {"tank.dp", 2}},
       AlliedFriendly,
       {"pillbox.dp"}},
      {"the first matching entry wins",
       UnitTypes({{"Bunker", 1}, {"Bunker Large", 2}, {"BUNKER", 2}}),
       {{"bunker.dp", 2}},
       AlliedFriendly,
       {"bunker.dp"}},
      {"a base name longer than the type's name does not match",
       UnitTypes({{"Bunk", 2}}),
       {{"bunker.dp", 2}},
       AxisFriendly,
       {}},
      {"no side in the mission: the profile's own",
       UnitTypes({{"Bunker", -1}, {"Flak", -1}}),
       {{"bunker.dp", 2}, {"flak.dp", -1}},
       AxisFriendly,
       {"bunker.dp"}},
      {"the first profile's own side decides for the next",
       UnitTypes({{"Gunbattery Heavy", -1}}),
       {{"gun.dp", 2}, {"gunbattery.dp", 1}},
       AxisFriendly,
       {"gun.dp", "gunbattery.dp"}},
      {"the same, the other side",
       UnitTypes({{"Gunbattery Heavy", -1}}),
       {{"gun.dp", 2}, {"gunbattery.dp", 1}},
       AlliedFriendly,
       {}},
      {"side 0 is never stripped",
       UnitTypes({{"Bunker", 0}}),
       {{"bunker.dp", 1}},
       AlliedFriendly,
       {}},
      {"side 0, the other mode",
       UnitTypes({{"Bunker", 0}}),
       {{"bunker.dp", 2}},
       AxisFriendly,
       {}},
      {"a negative side is kept and never falls back",
       UnitTypes({{"Bunker", -2}}),
       {{"bunker.dp", 2}},
       AxisFriendly,
       {}},
      {"odd sides are Allied, even sides Axis",
       UnitTypes({{"Three", 3}, {"Four", 4}}),
       {{"three.dp", -1}, {"four.dp", -1}},
       AlliedFriendly,
       {"three.dp"}},
      {"a file named .dp matches the first entry",
       UnitTypes({{"Tank", 2}, {"Bunker", 1}}),
       {{".dp", 1}, {"bunker.dp", 1}},
       AxisFriendly,
       {".dp"}},
      {"an empty table strips nothing",
       "",
       {{"bunker.dp", 2}},
       AxisFriendly,
       {}},
      {"the last unit that gives a side decides",
       UnitTypes({{"Bunker", -1}}) + "[unit.0]\ntype_id=100\nallegiance=2\n"
                                     "[unit.1]\ntype_id=100\nallegiance=-1\n"
                                     "[unit.2]\ntype_id=100\nallegiance=1\n",
       {{"bunker.dp", 2}},
       AlliedFriendly,
       {"bunker.dp"}},
      {"units set the first entry of a type id only",
       "[unit_type.0]\ntype_id=7\nname=Tower\n"
       "[unit_type.1]\ntype_id=7\nname=Bunker\nallegiance=2\n"
       "[unit.0]\ntype_id=7\nallegiance=1\n",
       {{"tower.dp", -1}, {"bunker.dp", -1}},
       AxisFriendly,
       {"bunker.dp"}},
      {"a type named by the id list",
       "[unit.0]\ntype_id=55\nallegiance=1\n",
       {{"bunker.dp", 2}},
       AlliedFriendly,
       {"bunker.dp"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    InstallFixture install(1);
    std::map<std::string, std::string> files{
        {"multiplayer.mis", c.mission},
        {"tolvex/idlist.txt", "[CFS]\n55=Bunker\n"}};
    for (const auto& p : c.profiles)
      files["objects_dp/" + p.name] = InstallFixture::Profile(true, p.ownSide);
    BackUp(install, files);
    const std::string& first = c.profiles[0].name;
    std::string companion =
        "objects_dp/" + first.substr(0, first.size() - 2) + "cdp";
    install.Write(companion, "companion");

    EXPECT_EQ(install.Swap(c.mode), 0);
    EXPECT_TRUE(install.recorder.messages.empty())
        << testing::PrintToString(install.recorder.Lines());
    for (const auto& p : c.profiles) {
      std::string saved = install.Read("tolvex/backups/objects_dp/" + p.name);
      bool strip = std::find(c.stripped.begin(), c.stripped.end(), p.name) !=
                   c.stripped.end();
      EXPECT_EQ(install.Read("objects_dp/" + p.name),
                strip ? Stripped(saved) : saved)
          << p.name;
    }
    EXPECT_FALSE(install.Exists(companion));
    EXPECT_EQ(install.Read("tolvex/tolvex.ini"), StateFile(c.mode, c.stripped));
  }
}

// A CFS2 install whose ships and objects take both sides. "kongo.dp" exists
// as an object and as a ship profile.
std::map<std::string, std::string> Cfs2Install() {
  return {
      {"multiplayer.mis", UnitTypes({{"Bunker", 1},
                                     {"Pillbox", 2},
                                     {"Kongo", 2},
                                     {"Yamato", 2},
                                     {"Fletcher", 1}})},
      {"objects_dp/bunker.dp", InstallFixture::Profile(true)},
      {"objects_dp/pillbox.dp", InstallFixture::Profile(true)},
      {"objects_dp/kongo.dp", InstallFixture::Profile(true)},
      {"ships/kongo/ship.cfg", InstallFixture::ShipConfig({"kongo"})},
      {"ships/kongo/kongo.dp", InstallFixture::Profile(true)},
      {"ships/yamato/ship.cfg", InstallFixture::ShipConfig({"yamato"})},
      {"ships/yamato/yamato.dp", InstallFixture::Profile(true)},
      {"ships/fletcher/ship.cfg", InstallFixture::ShipConfig({"fletcher"})},
      {"ships/fletcher/fletcher.dp", InstallFixture::Profile(true)},
  };
}

// Which of the install's live profiles are stripped, by their path.
std::vector<std::string> StrippedLive(const InstallFixture& install) {
  std::vector<std::string> stripped;
  for (const auto& path :
       {"objects_dp/bunker.dp", "objects_dp/kongo.dp", "objects_dp/pillbox.dp",
        "ships/fletcher/fletcher.dp", "ships/kongo/kongo.dp",
        "ships/yamato/yamato.dp"}) {
    std::string live = install.Read(path);
    if (live.find(kStrippedStations) != std::string::npos)
      stripped.push_back(path);
    else
      EXPECT_EQ(live, Crlf(InstallFixture::Profile(true))) << path;
  }
  return stripped;
}

TEST(SwapTest, OneSideThenTheOtherThenRestore) {
  InstallFixture install;
  BackUp(install, Cfs2Install());
  install.Write("ships/yamato/yamato.cdp", "companion");

  EXPECT_EQ(install.Swap(AlliedFriendly), 0);
  EXPECT_EQ(StrippedLive(install),
            (std::vector<std::string>{"objects_dp/bunker.dp",
                                      "ships/fletcher/fletcher.dp"}));
  EXPECT_EQ(install.Read("tolvex/tolvex.ini"),
            StateFile(1, {"bunker.dp", "fletcher.dp"}));
  EXPECT_FALSE(install.Exists("ships/yamato/yamato.cdp"));

  // Objects first, then the ship folders; the two kongo.dp share one key.
  EXPECT_EQ(install.Swap(AxisFriendly), 0);
  EXPECT_EQ(StrippedLive(install),
            (std::vector<std::string>{
                "objects_dp/kongo.dp", "objects_dp/pillbox.dp",
                "ships/kongo/kongo.dp", "ships/yamato/yamato.dp"}));
  EXPECT_EQ(install.Read("tolvex/tolvex.ini"),
            StateFile(2, {"kongo.dp", "pillbox.dp", "yamato.dp"}));

  // Restore needs no mission.
  install.Remove("multiplayer.mis");
  EXPECT_EQ(install.Swap(Restore), 0);
  EXPECT_EQ(StrippedLive(install), std::vector<std::string>{});
  EXPECT_EQ(install.Read("tolvex/tolvex.ini"), StateFile(4, {}));
  EXPECT_TRUE(install.recorder.messages.empty())
      << testing::PrintToString(install.recorder.Lines());
}

TEST(SwapTest, LetterCaseOfTheGameFolderIsIgnored) {
  InstallFixture install(0);
  BackUp(install,
         {{"CFS2.EXE", ""},
          {"Multiplayer.MIS", UnitTypes({{"Bunker", 2}, {"Yamato", 2}})},
          {"OBJECTS_DP/BUNKER.DP", InstallFixture::Profile(true)},
          {"OBJECTS_DP/BUNKER.CDP", "companion"},
          {"Ships/Yamato/SHIP.CFG", "[fltsim.0]\nsim=Yamato\n"},
          {"Ships/Yamato/YAMATO.DP", InstallFixture::Profile(true)}});
  EXPECT_EQ(install.Swap(AxisFriendly), 0)
      << testing::PrintToString(install.recorder.Lines());
  // Each live file is rewritten under its own name; none appears beside it.
  std::vector<std::string> tree;
  for (const auto& e : fs::recursive_directory_iterator(install.game())) {
    std::string path = fs::relative(e.path(), install.game()).generic_string();
    if (path.rfind("tolvex", 0) != 0) tree.push_back(path);
  }
  std::sort(tree.begin(), tree.end());
  EXPECT_EQ(tree, (std::vector<std::string>{
                      "CFS2.EXE", "Multiplayer.MIS", "OBJECTS_DP",
                      "OBJECTS_DP/BUNKER.DP", "Ships", "Ships/Yamato",
                      "Ships/Yamato/SHIP.CFG", "Ships/Yamato/YAMATO.DP"}));
  EXPECT_EQ(install.Read("OBJECTS_DP/BUNKER.DP"),
            Stripped(Crlf(InstallFixture::Profile(true))));
  EXPECT_EQ(install.Read("Ships/Yamato/YAMATO.DP"),
            Stripped(Crlf(InstallFixture::Profile(true))));
  EXPECT_EQ(install.Read("tolvex/tolvex.ini"),
            StateFile(2, {"BUNKER.DP", "Yamato.dp"}));
}

TEST(SwapTest, TheSideComesFromTheSavedCopyNotTheLiveProfile) {
  InstallFixture install(1);
  BackUp(install, {{"multiplayer.mis", UnitTypes({{"Bunker", -1}})},
                   {"objects_dp/bunker.dp", InstallFixture::Profile(true, 2)}});
  install.Write("objects_dp/bunker.dp", InstallFixture::Profile(true, 1));
  EXPECT_EQ(install.Swap(AxisFriendly), 0);
  EXPECT_EQ(install.Read("objects_dp/bunker.dp"),
            Stripped(Crlf(InstallFixture::Profile(true, 2))));
}

TEST(SwapTest, BackupTreeOddities) {
  InstallFixture install;
  BackUp(install, Cfs2Install());
  // A ship folder with a dot is not listed, so its profile stays as it is.
  install.Write("tolvex/backups/ships/v1.5/yamato.dp", "[gunstations]\nx=1\n");
  install.Write("ships/v1.5/yamato.dp", "live");
  EXPECT_EQ(install.Swap(AxisFriendly), 0);
  EXPECT_EQ(install.Read("ships/v1.5/yamato.dp"), "live");

  // Edition 1 never looks under "backups\ships", however broken.
  install.Remove("tolvex/backups/ships");
  install.Write("tolvex/backups/ships/stray", "x");
  install.install().edition = kEditionCfs;
  EXPECT_EQ(install.Swap(AxisFriendly), 0);
  EXPECT_TRUE(install.recorder.messages.empty())
      << testing::PrintToString(install.recorder.Lines());
}

// Each case breaks a backed-up CFS2 install in one way; the run must return
// exactly its message, for the caller to show, show nothing itself and
// leave "LAST_SAVE" alone.
TEST(SwapTest, FailuresShowTheirMessage) {
  struct Case {
    const char* message;
    ProfileMode mode;
    std::vector<std::string> remove;
    std::map<std::string, std::string> write;
  } cases[] = {
      {"Invalid backup of DP's, INI file not found",
       Restore,
       {"tolvex/tolvex.ini"},
       {}},
      {"Unable to location multiplayer.mis file",
       AlliedFriendly,
       {"multiplayer.mis"},
       {}},
      {"Mission error, name of unit.0 unknown",
       AxisFriendly,
       {},
       {{"multiplayer.mis", "[unit.0]\ntype_id=5\n"}}},
      {"Could not locate backup object DP's",
       Restore,
       {"tolvex/backups/objects_dp"},
       {{"tolvex/backups/objects_dp/readme.txt", "x"}}},
      {"Could not locate backup ships folder",
       Restore,
       {"tolvex/backups/ships"},
       {}},
      {"Could not locate any backup ship sub-folders",
       Restore,
       {"tolvex/backups/ships"},
       {{"tolvex/backups/ships/readme.txt", "x"}}},
      {"Missing backup DP in ships\\kongo folder",
       Restore,
       {"tolvex/backups/ships/kongo/kongo.dp"},
       {}},
      {"Missing backup DP in ships\\stray folder",
       Restore,
       {},
       {{"tolvex/backups/ships/stray", "x"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    InstallFixture install;
    BackUp(install, Cfs2Install());
    for (const auto& path : c.remove) install.Remove(path);
    for (const auto& [path, text] : c.write) install.Write(path, text);
    const platform::Status failed = SwapProfiles(install.install(), c.mode);
    EXPECT_FALSE(failed.ok());
    EXPECT_EQ(failed.caption(), "Error");
    EXPECT_EQ(failed.text(), c.message);
    EXPECT_TRUE(install.recorder.messages.empty())
        << testing::PrintToString(install.recorder.Lines());
    if (install.Exists("tolvex/tolvex.ini")) {
      EXPECT_EQ(install.LastSave(), 4);
    }
  }
}

TEST(SwapTest, APathThatWouldNotFitFailsNamingIt) {
  InstallFixture install(1);
  BackUp(install, {{"objects_dp/a.dp", InstallFixture::Profile(true)}});
  // The saved copy's path comes to 260 characters, one too many.
  std::string longName(260 - install.WorkDir().size() -
                           std::string("\\backups\\objects_dp\\").size(),
                       'x');
  longName.replace(longName.size() - 3, 3, ".dp");
  install.Write("tolvex/backups/objects_dp/" + longName, "[x]\n");
  EXPECT_EQ(install.Swap(Restore), 1);
  const auto& recorder = install.recorder;
  ASSERT_EQ(recorder.messages.size(), 1u);
  EXPECT_EQ(recorder.messages[0].caption, "Error");
  EXPECT_NE(recorder.messages[0].text.find("Path too long"), std::string::npos);
  EXPECT_NE(recorder.messages[0].text.find(longName), std::string::npos);
  EXPECT_EQ(install.Read("tolvex/tolvex.ini"), StateFile(4, {}));
}

TEST(SwapTest, FailedReadsWritesAndDeletesAreFailures) {
  using testing_support::DiskOp;
  using Keys = std::vector<std::string>;
  struct Case {
    DiskOp op;
    const char* pathEnd;  // the faulty file
    int occurrence;       // which call on it fails, from 1
    // {W} stands for the work folder: the path is shown in the system's
    // form.
    const char* message;
    // The live profiles the run had already rewritten (Axis strips
    // pillbox.dp, kongo.dp and yamato.dp).
    std::vector<std::string> changed;
    // The keys "STRIPPED_DPS" ends with: those of the strips done; none
    // for a state file left as the backup wrote it.
    std::optional<Keys> recorded;
  } cases[] = {
      {DiskOp::kRead,
       "backups/objects_dp/kongo.dp",
       1,
       "Could not read {W}\\backups\\objects_dp\\kongo.dp",
       {},
       Keys{}},
      {DiskOp::kReplace,
       "objects_dp/pillbox.dp",
       1,
       "Could not write {W}\\..\\objects_dp\\pillbox.dp",
       {"objects_dp/kongo.dp"},
       Keys{"kongo.dp"}},
      {DiskOp::kReplace,
       "ships/yamato/yamato.dp",
       1,
       "Could not write {W}\\..\\ships\\yamato\\yamato.dp",
       {"objects_dp/kongo.dp", "objects_dp/pillbox.dp", "ships/kongo/kongo.dp"},
       Keys{"kongo.dp", "pillbox.dp"}},
      {DiskOp::kRemove,
       "objects_dp/bunker.cdp",
       1,
       "Could not delete {W}\\..\\objects_dp\\bunker.cdp",
       {},
       Keys{}},
      // The state file is written three times: emptying "STRIPPED_DPS",
      // its keys once every profile is back, and "LAST_SAVE".
      {DiskOp::kReplace,
       "tolvex/tolvex.ini",
       1,
       "Could not write {W}\\tolvex.ini",
       {},
       std::nullopt},
      {DiskOp::kReplace,
       "tolvex/tolvex.ini",
       2,
       "Could not write {W}\\tolvex.ini",
       {"objects_dp/kongo.dp", "objects_dp/pillbox.dp", "ships/kongo/kongo.dp",
        "ships/yamato/yamato.dp"},
       Keys{}},
      {DiskOp::kReplace,
       "tolvex/tolvex.ini",
       3,
       "Could not write {W}\\tolvex.ini",
       {"objects_dp/kongo.dp", "objects_dp/pillbox.dp", "ships/kongo/kongo.dp",
        "ships/yamato/yamato.dp"},
       Keys{"kongo.dp", "pillbox.dp", "yamato.dp"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    InstallFixture install;
    BackUp(install, Cfs2Install());
    install.Write("objects_dp/bunker.cdp", "companion");
    auto before = Snapshot(install.game());
    testing_support::FaultDisk disk(install.systemDisk());
    install.UseDisk(disk);
    disk.FailWhen(c.op,
                  testing_support::NthEndingWith(c.pathEnd, c.occurrence));
    EXPECT_EQ(install.Swap(AxisFriendly), 1);
    std::string expected = c.message;
    expected = install.WithShownPath(expected);
    expected += "\n";
    expected += testing_support::kInjectedFault;
    EXPECT_EQ(install.recorder.Lines(),
              std::vector<std::string>{"Error: " + expected});

    // Every file is as it was or as the run should leave it; no temporary
    // file stays behind; "LAST_SAVE" is unchanged.
    auto after = Snapshot(install.game());
    std::vector<std::string> changed;
    for (const auto& [path, bytes] : after) {
      if (path == "tolvex/tolvex.ini" || path == "objects_dp/bunker.cdp")
        continue;
      ASSERT_TRUE(before.count(path)) << "new file " << path;
      if (bytes == before[path]) continue;
      EXPECT_EQ(bytes, Stripped(before[path])) << path;
      changed.push_back(path);
    }
    EXPECT_EQ(changed, c.changed);
    // "LAST_SAVE" keeps the backup's 4.
    EXPECT_EQ(after["tolvex/tolvex.ini"], c.recorded
                                              ? StateFile(4, *c.recorded)
                                              : before["tolvex/tolvex.ini"]);
  }
}

// A file to delete that is gone is fine, whatever else the disk says; one
// whose delete failed otherwise is a failure of that kind, even when the
// disk no longer shows the file: the failure's kind decides, not a second
// look. The swap deletes a profile's companion, the re-backup the state
// file.
TEST(SwapTest, ADeleteFailsUnlessTheFileWasGone) {
  using platform::FailureKind;
  using testing_support::DiskOp;
  struct Case {
    const char* file;  // the file deleted, from the game folder
    bool gone;  // removed just before the delete; else the delete fails and
                // the file is no longer seen
    const char* message;  // "" for none; {W} stands for the work folder
  } cases[] = {
      {"objects_dp/bunker.cdp", true, ""},
      {"objects_dp/bunker.cdp", false,
       "Could not delete {W}\\..\\objects_dp\\bunker.cdp"},
      {"tolvex/tolvex.ini", true, ""},
      {"tolvex/tolvex.ini", false, "Could not delete {W}\\tolvex.ini"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.file) + (c.gone ? ", gone" : ", failing"));
    InstallFixture install;
    BackUp(install, Cfs2Install());
    install.Write("objects_dp/bunker.cdp", "companion");
    testing_support::FaultDisk disk(install.systemDisk());
    install.UseDisk(disk);
    const auto isFile = [&c](const std::string& path) {
      return testing_support::PathEndsWith(path, c.file);
    };
    if (c.gone) {
      disk.FailWhen(DiskOp::kRemove, [&](const std::string& path) {
        if (isFile(path)) install.Remove(c.file);
        return false;
      });
    } else {
      disk.FailWhen(DiskOp::kRemove, isFile);
      disk.FailWhen(DiskOp::kExists, isFile);
    }
    platform::Status result;
    if (std::string(c.file).ends_with(".cdp")) {
      install.Swap(AxisFriendly);
      if (!install.recorder.messages.empty())
        result = install.recorder.messages[0].failure;
    } else {
      result = ForgetBackup(install.install());
    }
    if (!*c.message) {
      EXPECT_TRUE(result.ok()) << result.text();
      EXPECT_FALSE(install.Exists(c.file));
      continue;
    }
    EXPECT_EQ(result.text(), install.WithShownPath(c.message) + "\n" +
                                 testing_support::kInjectedFault);
    EXPECT_EQ(result.kind(), FailureKind::kInputOutput);
    EXPECT_TRUE(install.Exists(c.file));
  }
}

// A disk that cannot make the run's files durable (its first barrier
// fails) puts none of them in place: the swap fails naming the first file it
// wrote, and every file, the state file included, is as before.
TEST(SwapTest, AFailedCommitPutsNothingInPlaceAndSaysSo) {
  InstallFixture install;
  BackUp(install, Cfs2Install());
  const auto before = Snapshot(install.game());
  testing_support::FaultDisk disk(install.systemDisk());
  install.UseDisk(disk);
  disk.FailWhen(testing_support::DiskOp::kCommitBatch);
  EXPECT_EQ(install.Swap(AxisFriendly), 1);
  EXPECT_EQ(
      install.recorder.Lines(),
      std::vector<std::string>{
          install.WithShownPath("Error: Could not write {W}\\tolvex.ini") +
          "\n" + testing_support::kInjectedFault});
  EXPECT_EQ(Snapshot(install.game()), before);
}

TEST(SwapTest, EachLiveProfileIsWrittenOnce) {
  InstallFixture install;
  BackUp(install, Cfs2Install());
  testing_support::FaultDisk disk(install.systemDisk());
  install.UseDisk(disk);
  EXPECT_EQ(install.Swap(AxisFriendly), 0);
  std::map<std::string, int> writes;
  for (const auto& call : disk.calls()) {
    const std::string path = testing_support::Slashed(call.path);
    if (path.find("/backups/") != std::string::npos) continue;
    if (call.op == testing_support::DiskOp::kReplace ||
        call.op == testing_support::DiskOp::kCopy)
      ++writes[fs::path(path).filename().string()];
  }
  // kongo.dp twice: the object and the ship. The work folder's writing mark
  // once, for the whole run.
  EXPECT_EQ(writes, (std::map<std::string, int>{{"bunker.dp", 1},
                                                {"fletcher.dp", 1},
                                                {"kongo.dp", 2},
                                                {"pillbox.dp", 1},
                                                {"tolvex.ini", 3},
                                                {"yamato.dp", 1},
                                                {"~tolvex-w.tmp", 1}}));
}

TEST(SwapTest, ALinkedProfileStaysALinkToTheRewrittenFile) {
  InstallFixture install(1);
  BackUp(install, {{"multiplayer.mis", UnitTypes({{"Bunker", 2}})},
                   {"objects_dp/bunker.dp", InstallFixture::Profile(true)}});
  install.Write("shared/bunker.dp", "old");
  fs::remove(install.game() / "objects_dp/bunker.dp");
  std::error_code noLinks;
  fs::create_symlink("../shared/bunker.dp",
                     install.game() / "objects_dp/bunker.dp", noLinks);
  // Windows lets only administrators make links, and Wine none at all.
  if (noLinks) GTEST_SKIP() << "no symbolic links here: " << noLinks.message();
  EXPECT_EQ(install.Swap(AxisFriendly), 0);
  EXPECT_TRUE(fs::is_symlink(install.game() / "objects_dp/bunker.dp"));
  EXPECT_EQ(install.Read("shared/bunker.dp"),
            Stripped(Crlf(InstallFixture::Profile(true))));
  EXPECT_EQ(std::distance(fs::directory_iterator(install.game() / "shared"),
                          fs::directory_iterator()),
            1);
}

// Whichever allocation fails, the run returns "Out of memory", or (where the
// allocation was not needed for the result) succeeds with the right result;
// no exception leaves it, and it shows nothing itself. The install is the
// smallest that reaches every step: an id-list name, a strip, a kept
// profile, a ship.
TEST(SwapTest, NoAllocationFailureEscapes) {
  InstallFixture install;
  BackUp(install,
         {{"tolvex/idlist.txt", "[CFS2]\n55=Bunker\n"},
          {"multiplayer.mis", UnitTypes({{"Pillbox", 2}, {"Kongo", -1}}) +
                                  "[unit.0]\ntype_id=55\nallegiance=1\n"},
          {"objects_dp/bunker.dp", InstallFixture::Profile(true)},
          {"objects_dp/pillbox.dp", InstallFixture::Profile(true)},
          {"ships/kongo/ship.cfg", InstallFixture::ShipConfig({"kongo"})},
          {"ships/kongo/kongo.dp", InstallFixture::Profile(true, 2)}});
  const std::string plain = Crlf(InstallFixture::Profile(true));
  auto expectSwapped = [&](long n) {
    EXPECT_EQ(install.Read("objects_dp/bunker.dp"), plain) << n;
    EXPECT_EQ(install.Read("objects_dp/pillbox.dp"), Stripped(plain)) << n;
    EXPECT_EQ(install.Read("ships/kongo/kongo.dp"),
              Stripped(Crlf(InstallFixture::Profile(true, 2))))
        << n;
    EXPECT_EQ(install.Read("tolvex/tolvex.ini"),
              StateFile(2, {"pillbox.dp", "kongo.dp"}))
        << n;
  };
  int failures = 0;
  for (long n = 0;; ++n) {
    g_allocationsUntilFailure = n;
    const platform::Status result =
        SwapProfiles(install.install(), AxisFriendly);
    bool failed = g_allocationsUntilFailure < 0;
    g_allocationsUntilFailure = -1;
    EXPECT_TRUE(install.recorder.messages.empty()) << n;
    if (!failed || result.ok()) {
      EXPECT_TRUE(result.ok()) << n << ": " << result.text();
      expectSwapped(n);
      if (!failed) break;
      continue;
    }
    ++failures;
    ASSERT_EQ(result.caption() + ": " + result.text(), "Error: Out of memory")
        << "allocation " << n;
  }
  EXPECT_GT(failures, 50);
}

}  // namespace

// A backup copy no backup makes (empty, or without a non-empty GUN.0) stops
// every swap and restore before anything is put in place: no live profile,
// no state file, no kept copy and no companion changes, although profiles
// before it in the walk would be stripped, kept or have their companion
// deleted. A copy without a gunstations section is no damage, and a folder
// named like a copy is passed over, as before.
TEST(SwapTest, ADamagedBackupCopyStopsTheRunAndChangesNothing) {
  struct Case {
    const char* name;
    std::string copy;    // the bytes of ships/yamato's backup copy
    const char* reason;  // "" when the swap succeeds
  } cases[] = {
      {"empty", "", "empty"},
      {"GUN.0 missing", "[GUNS.0]\nGUN.1=gun\n[gunstations]\nstation.0=1\n",
       "no GUN.0 in GUNS.0"},
      {"GUN.0 empty", "[GUNS.0]\nGUN.0=\n[gunstations]\nstation.0=1\n",
       "no GUN.0 in GUNS.0"},
      {"no GUNS.0 section", "[misc_data]\nallegiance=2\n",
       "no GUN.0 in GUNS.0"},
      {"no gunstations section", "[GUNS.0]\nGUN.0=gun_20mm,3\n", ""},
  };
  for (const Case& c : cases) {
    for (ProfileMode mode : {AxisFriendly, AlliedFriendly, Restore}) {
      SCOPED_TRACE(std::string(c.name) + ", mode " + std::to_string(mode));
      InstallFixture install;
      BackUp(install, Cfs2Install());
      install.Write("tolvex/backups/ships/yamato/yamato.dp", c.copy);
      // Before it in the walk: a companion to delete and a changed profile
      // to keep.
      install.Write("objects_dp/kongo.cdp", "companion");
      install.Write("objects_dp/pillbox.dp", "[GUNS.0]\nGUN.0=modded\n");
      const auto before = Snapshot(install.game());
      if (!*c.reason) {
        EXPECT_EQ(install.Swap(mode), 0)
            << testing::PrintToString(install.recorder.Lines());
        EXPECT_FALSE(install.Exists("objects_dp/kongo.cdp"));
        continue;
      }
      EXPECT_EQ(install.Swap(mode), 1);
      ASSERT_EQ(install.recorder.messages.size(), 1u);
      const platform::Status& failure = install.recorder.messages[0].failure;
      EXPECT_EQ(failure.kind(), platform::FailureKind::kDamaged);
      EXPECT_EQ(failure.caption(), "Error");
      EXPECT_EQ(
          failure.text(),
          "Backup copy " +
              platform::DisplayPath(install.WorkDir() +
                                    "\\backups\\ships\\yamato\\yamato.dp") +
              " is damaged (" + c.reason +
              "): no profile was changed. ships\\yamato\\yamato.dp "
              "still has its guns: press Re-backup to back it up "
              "afresh.");
      EXPECT_EQ(Snapshot(install.game()), before);
    }
  }

  // A folder named like a copy is no copy: the run passes it over.
  InstallFixture install;
  BackUp(install, Cfs2Install());
  std::filesystem::create_directories(install.work() /
                                      "backups/objects_dp/zeta.dp");
  EXPECT_EQ(install.Swap(AxisFriendly), 0)
      << testing::PrintToString(install.recorder.Lines());
  EXPECT_FALSE(install.Exists("objects_dp/zeta.dp"));
}

// A damaged copy whose live profile still has its guns is cured by a
// re-backup, which takes the live profile in over it; one whose live
// profile has lost its guns too (stripped by tolvex) can only be
// reinstalled: the re-backup stops as the swap does and changes nothing.
TEST(SwapTest, ReBackupCuresADamagedCopyOnlyWhileTheLiveProfileHasItsGuns) {
  InstallFixture install;
  BackUp(install, Cfs2Install());
  install.Write("tolvex/backups/objects_dp/bunker.dp", "");
  ReBackupReport report;
  ASSERT_TRUE(ReBackupProfiles(install.install(), &report).ok());
  EXPECT_EQ(install.Read("tolvex/backups/objects_dp/bunker.dp"),
            Crlf(InstallFixture::Profile(true)));
  EXPECT_EQ(report.restore.keptBackupCopies, 0);
  EXPECT_EQ(install.Swap(AxisFriendly), 0);

  install.Write("tolvex/backups/ships/yamato/yamato.dp", "");
  const auto before = Snapshot(install.game());
  const platform::Status failed = ReBackupProfiles(install.install(), &report);
  EXPECT_EQ(failed.kind(), platform::FailureKind::kDamaged);
  EXPECT_NE(failed.text().find("(empty): no profile was changed. "
                               "ships\\yamato\\yamato.dp has no guns either: "
                               "reinstall that profile, then press "
                               "Re-backup."),
            std::string::npos)
      << failed.text();
  EXPECT_FALSE(report.restored);
  EXPECT_EQ(Snapshot(install.game()), before);
}

// Two profiles of one live folder whose names differ only in letter case
// (the game sees one of them) stop the backup, swap and restore before they
// write, naming both.
TEST(SwapTest, ProfilesWhoseNamesDifferOnlyInLetterCaseStopEveryRun) {
  {
    // Windows' file systems (and Wine's view of them) hold one of the two.
    InstallFixture probe;
    probe.Write("twin.dp", "a");
    probe.Write("TWIN.dp", "b");
    if (probe.Read("twin.dp") == "b")
      GTEST_SKIP() << "this file system folds letter case";
  }
  const char* kTwins =
      "objects_dp holds both BUNKER.dp and bunker.dp, whose names differ "
      "only in letter case; the game uses one of them. Remove the one the "
      "game should not use, then try again. No profile was changed.";
  {
    InstallFixture install;
    for (const auto& [path, text] : Cfs2Install()) install.Write(path, text);
    install.Write("objects_dp/BUNKER.dp", InstallFixture::Profile(true, 2));
    const auto before = Snapshot(install.game());
    EXPECT_EQ(install.Backup(0), 1);
    EXPECT_EQ(install.recorder.Lines(),
              std::vector<std::string>{std::string("Unable to complete "
                                                   "backup: ") +
                                       kTwins});
    EXPECT_EQ(Snapshot(install.game()), before);
    EXPECT_FALSE(install.Exists("tolvex/backups"));
  }
  for (ProfileMode mode : {AxisFriendly, Restore}) {
    for (const char* twin : {"objects_dp/BUNKER.dp", "ships/kongo/Kongo.dp"}) {
      SCOPED_TRACE(std::string(twin) + ", mode " + std::to_string(mode));
      InstallFixture install;
      BackUp(install, Cfs2Install());
      install.Write("objects_dp/kongo.cdp", "companion");
      install.Write(twin, InstallFixture::Profile(true, 2));
      const auto before = Snapshot(install.game());
      EXPECT_EQ(install.Swap(mode), 1);
      EXPECT_EQ(install.recorder.Lines(),
                std::vector<std::string>{
                    std::string("Error: ") +
                    (std::string(twin).starts_with("objects_dp")
                         ? std::string(kTwins)
                         : "ships\\kongo holds both Kongo.dp and kongo.dp, "
                           "whose names differ only in letter case; the game "
                           "uses one of them. Remove the one the game should "
                           "not use, then try again. No profile was "
                           "changed.")});
      EXPECT_EQ(Snapshot(install.game()), before);
    }
  }
}

// A backed-up ship whose game folder is gone is left out of swap and
// restore, nothing made in its place, and said so; a re-backup forgets it.
TEST(SwapTest, AShipRemovedFromTheGameIsLeftOutUntilReBackupForgetsIt) {
  InstallFixture install;
  BackUp(install, Cfs2Install());
  std::filesystem::remove_all(install.game() / "ships/fletcher");
  for (ProfileMode mode : {AlliedFriendly, AxisFriendly, Restore}) {
    SwapReport report;
    ASSERT_TRUE(SwapProfiles(install.install(), mode, &report).ok());
    EXPECT_EQ(report.leftOutShips, std::vector<std::string>{"fletcher"});
    EXPECT_FALSE(install.Exists("ships/fletcher"));
  }
  EXPECT_TRUE(install.Exists("tolvex/backups/ships/fletcher/fletcher.dp"));
  ReBackupReport rebackup;
  ASSERT_TRUE(ReBackupProfiles(install.install(), &rebackup).ok());
  EXPECT_EQ(rebackup.restore.leftOutShips,
            std::vector<std::string>{"fletcher"});
  EXPECT_FALSE(install.Exists("tolvex/backups/ships/fletcher/fletcher.dp"));
  SwapReport report;
  ASSERT_TRUE(SwapProfiles(install.install(), AlliedFriendly, &report).ok());
  EXPECT_TRUE(report.leftOutShips.empty());
  EXPECT_FALSE(install.Exists("ships/fletcher"));
  EXPECT_NE(install.Read("objects_dp/bunker.dp").find(kStrippedStations),
            std::string::npos);
}
