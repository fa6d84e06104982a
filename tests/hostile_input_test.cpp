// Missions, id lists, ship configurations and profiles as players download
// them: huge, binary, one endless line, NUL bytes, byte-order marks,
// thousands of sections, names built to climb out of the game folder or to
// inject lines into the state file. Nothing crashes, memory stays in
// proportion to the file, the INI rules decide, no game file is damaged and
// nothing outside the game folder is touched.
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "install/layout.h"
#include "platform/status.h"
#include "profiles/backup.h"
#include "profiles/swap.h"
#include "profiles/unit_table.h"
#include "support/disk_calls.h"
#include "support/game_files.h"
#include "support/install_fixture.h"

namespace {
namespace fs = std::filesystem;
using namespace std::string_literals;
using testing_support::InstallFixture;
using testing_support::Snapshot;

const std::string kBom8 = "\xEF\xBB\xBF";

std::string RandomBytes(std::size_t size, unsigned seed) {
  std::mt19937 random(seed);
  std::string bytes(size, '\0');
  for (char& c : bytes) c = static_cast<char>(random() & 0xFF);
  return bytes;
}

// "[x]\r\n" as UTF-16LE with its byte-order mark, as some editors save.
std::string Utf16(const std::string& text) {
  std::string out = "\xFF\xFE";
  for (char c : text) {
    out += c;
    out += '\0';
  }
  return out;
}

// Two object profiles (sides 2 and 1) and one ship of side 2; a mission
// that names the three types and gives no sides, so each profile's own
// decides; an id list.
const std::string kMission =
    "[unit_type.0]\r\ntype_id=1\r\nname=bunker\r\n"
    "[unit_type.1]\r\ntype_id=2\r\nname=pillbox\r\n"
    "[unit.0]\r\ntype_id=3\r\n";
const std::string kIdList = "[CFS2]\r\n3=yamato\r\n";

void WriteInstall(const InstallFixture& install) {
  install.Write("objects_dp/bunker.dp", InstallFixture::Profile(true, 2));
  install.Write("objects_dp/pillbox.dp", InstallFixture::Profile(true, 1));
  install.Write("ships/yamato/ship.cfg",
                InstallFixture::ShipConfig({"yamato"}));
  install.Write("ships/yamato/yamato.dp", InstallFixture::Profile(true, 2));
  install.WriteRaw("multiplayer.mis", kMission);
  install.WriteRaw("tolvex/idlist.txt", kIdList);
  // Bait beside the game folder, for a name that would climb out of it.
  install.Write("../bait.dp", InstallFixture::Profile(true, 2));
  install.Write("../ships/yamato/bait.dp", InstallFixture::Profile(true, 2));
}

// Every path the disk was handed, whatever the call (a listing, a test for
// a name, a read, a copy's source and destination, a write, a deletion, a
// new folder), lies in the game folder.
void ExpectAllInside(const testing_support::FaultDisk& disk,
                     const fs::path& game) {
  const std::string folder = fs::canonical(game).string();
  const std::string inside = folder + "/";
  const std::vector<std::string> paths = testing_support::AllPaths(disk);
  EXPECT_FALSE(paths.empty());
  for (const auto& path : paths) {
    fs::path resolved = fs::weakly_canonical(testing_support::Slashed(path));
    // The game folder itself is asked where it leads, before a run writes.
    if (resolved.string() == folder) continue;
    EXPECT_EQ(resolved.string().rfind(inside, 0), 0u)
        << "outside the game folder: " << path;
  }
}

// Backup, both swaps and a restore; every failure comes back as a message
// for the caller to show and none is shown by the operation itself, and
// whatever happened, no live profile is anything but its backup copy (or,
// before there is one, the profile as it was) or that stripped, and nothing
// outside the game folder is read or written.
void RunEverything(InstallFixture& install) {
  const fs::path outside = install.game().parent_path();
  auto before = Snapshot(outside);
  testing_support::FaultDisk disk(install.systemDisk());
  install.UseDisk(disk);
  disk.ClearCalls();
  for (int step = 0; step < 4; ++step) {
    platform::Status result;
    switch (step) {
      case 0:
        result = BackupGameProfiles(install.install(), 0);
        break;
      case 1:
        result = SwapProfiles(install.install(), AxisFriendly);
        break;
      case 2:
        result = SwapProfiles(install.install(), AlliedFriendly);
        break;
      case 3:
        result = SwapProfiles(install.install(), Restore);
        break;
    }
    EXPECT_TRUE(install.recorder.messages.empty())
        << testing::PrintToString(install.recorder.Lines());
    if (!result.ok()) {
      EXPECT_FALSE(result.caption().empty()) << step;
      EXPECT_FALSE(result.text().empty()) << step;
    }
  }
  ExpectAllInside(disk, install.game());
  for (const auto& [name, bytes] : Snapshot(outside)) {
    if (name.rfind("game/", 0) != 0) {
      EXPECT_EQ(before[name], bytes) << "changed outside the game: " << name;
      continue;
    }
    if (name.rfind("game/tolvex/", 0) == 0) continue;
    auto original = before.find(name);
    ASSERT_NE(original, before.end()) << "new file: " << name;
    auto copy = before.find("game/tolvex/backups/" + name.substr(5));
    if (copy != before.end() && DamagedCopy(copy->second)) {
      // A copy no backup makes is never put back.
      EXPECT_EQ(bytes, original->second) << name;
      continue;
    }
    const std::string& reference =
        copy != before.end() ? copy->second : original->second;
    if (bytes != reference) {
      EXPECT_EQ(bytes, testing_support::StrippedProfile(reference)) << name;
    }
  }
}

// ---- Every kind of file, every kind of hostile content --------------------

struct HostileContent {
  const char* name;
  std::function<std::string()> bytes;
};

const HostileContent kContents[] = {
    {"Huge", [] { return std::string(4 << 20, 'x') + "\r\n" + kMission; }},
    {"Binary", [] { return RandomBytes(1 << 20, 7); }},
    {"MegabyteLine",
     [] { return "[unit_type.0]\r\nname=" + std::string(1 << 20, 'b'); }},
    {"NulBytes",
     [] {
       return "[unit_type.0]\0\r\ntype_id=1\0 2\r\nname=\0x\r\n"
              "[GUNS.0]\r\nGUN.0=\0\r\n[FLTSIM.0]\r\nSIM=\0\r\n"s;
     }},
    {"NoLineBreaks",
     [] {
       std::string line;
       for (int i = 0; i < 20000; ++i) line += "[unit.x] type_id=1 ";
       return line;
     }},
    {"Utf8ByteOrderMark", [] { return kBom8 + kMission; }},
    {"Utf16", [] { return Utf16(kMission); }},
    {"ThousandsOfSections",
     [] {
       std::string text;
       for (int i = 0; i < 5000; ++i) {
         std::string n = std::to_string(i);
         text += "[unit_type." + n + "]\r\ntype_id=" + n + "\r\nname=t" + n +
                 "\r\n[unit." + n + "]\r\ntype_id=" + n + "\r\n[FLTSIM." + n +
                 "]\r\nSIM=yamato\r\n";
       }
       return text;
     }},
};

struct HostileFile {
  const char* name;
  const char* path;  // relative to the game folder
};

const HostileFile kFiles[] = {
    {"Mission", "multiplayer.mis"},
    {"IdList", "tolvex/idlist.txt"},
    {"ShipConfig", "ships/yamato/ship.cfg"},
    {"Profile", "objects_dp/bunker.dp"},
    {"BackupCopy", "tolvex/backups/objects_dp/pillbox.dp"},
    {"StateFile", "tolvex/tolvex.ini"},
};

void PrintTo(const HostileFile& file, std::ostream* out) { *out << file.name; }
void PrintTo(const HostileContent& content, std::ostream* out) {
  *out << content.name;
}

class HostileInputTest
    : public testing::TestWithParam<std::tuple<HostileFile, HostileContent>> {};

TEST_P(HostileInputTest, NoCrashNoDamageNothingOutside) {
  const auto& [file, content] = GetParam();
  InstallFixture install;
  WriteInstall(install);
  std::string path = file.path;
  if (path.rfind("tolvex/", 0) == 0) {
    // The program's own files: hostile after a good backup.
    ASSERT_EQ(install.Backup(0), 0);
  }
  install.WriteRaw(path, content.bytes());
  RunEverything(install);
}

INSTANTIATE_TEST_SUITE_P(EveryFile, HostileInputTest,
                         testing::Combine(testing::ValuesIn(kFiles),
                                          testing::ValuesIn(kContents)),
                         [](const auto& info) {
                           return std::string(std::get<0>(info.param).name) +
                                  std::get<1>(info.param).name;
                         });

// ---- The INI rules decide -------------------------------------------------

std::vector<std::string> StrippedProfiles(const InstallFixture& install) {
  std::vector<std::string> stripped;
  for (const char* name : {"objects_dp/bunker.dp", "objects_dp/pillbox.dp",
                           "ships/yamato/yamato.dp"}) {
    std::string text = install.Read(name);
    if (text.find(kStrippedLine) != std::string::npos) stripped.push_back(name);
  }
  return stripped;
}

struct RuleCase {
  const char* name;
  const char* path;
  std::string bytes;
  int backup, swap;  // results of the backup and of an Axis swap
  std::vector<std::string> stripped;
  std::vector<std::string> messages;
};

void PrintTo(const RuleCase& c, std::ostream* out) { *out << c.name; }

class IniRuleTest : public testing::TestWithParam<RuleCase> {};

TEST_P(IniRuleTest, HostileFileReadsByTheRules) {
  const RuleCase& c = GetParam();
  InstallFixture install;
  WriteInstall(install);
  install.WriteRaw(c.path, c.bytes);
  EXPECT_EQ(install.Backup(0), c.backup);
  if (c.backup == 0) {
    EXPECT_EQ(install.Swap(AxisFriendly), c.swap);
  }
  EXPECT_EQ(install.recorder.Lines(), c.messages);
  EXPECT_EQ(StrippedProfiles(install), c.stripped);
}

const std::vector<std::string> kAxisStripped = {"objects_dp/bunker.dp",
                                                "ships/yamato/yamato.dp"};

std::string Sections(int count, const std::string& tail) {
  std::string text;
  for (int i = 0; i < count; ++i)
    text += "[unit_type." + std::to_string(i) +
            "]\r\ntype_id=" + std::to_string(100 + i) + "\r\nname=z" +
            std::to_string(i) + "\r\n";
  return text + tail;
}

const RuleCase kRuleCases[] = {
    {"MissionBehindAUtf8Mark",
     "multiplayer.mis",
     kBom8 + kMission,
     0,
     0,
     // The first header is not one: the type list ends at once; the
     // unit's type comes from the id list and the others match nothing.
     {"ships/yamato/yamato.dp"},
     {}},
    {"MarkOnALineOfItsOwn",
     "multiplayer.mis",
     kBom8 + "\r\n" + kMission,
     0,
     0,
     kAxisStripped,
     {}},
    {"IdListBehindAUtf8Mark",
     "tolvex/idlist.txt",
     kBom8 + kIdList,
     0,
     1,
     {},
     {"Error: Mission error, name of unit.0 unknown"}},
    {"Utf16MissionReadsAsEmpty",
     "multiplayer.mis",
     Utf16(kMission),
     0,
     0,
     {},
     {}},
    {"ShipConfigBehindAUtf8Mark",
     "ships/yamato/ship.cfg",
     kBom8 + "[FLTSIM.0]\r\nSIM=yamato\r\n",
     1,
     0,
     {},
     {"Unable to complete backup: Could not locate any original ships"}},
    {"ProfileBehindAUtf8MarkHasNoGuns",
     "objects_dp/bunker.dp",
     kBom8 + InstallFixture::Profile(true, 2).substr(0, 0) +
         "[GUNS.0]\r\nGUN.0=gun\r\n[misc_data]\r\nallegiance=2\r\n"
         "[gunstations]\r\nstation.0=1\r\n",
     0,
     0,
     {"ships/yamato/yamato.dp"},
     {}},
    {"NulEndsNothingButTheNumber",
     "multiplayer.mis",
     "[unit_type.0]\r\ntype_id=1\0junk\r\nname=bunker\0x\r\n"
     "[unit.0]\r\ntype_id=3\r\n"s,
     0,
     0,
     // "bunker\0x" is the name; the table keeps it as far as the NUL.
     kAxisStripped,
     {}},
    {"MegabyteNameIsCut",
     "multiplayer.mis",
     "[unit_type.0]\r\ntype_id=1\r\nname=bunker" + std::string(1 << 20, 'y') +
         "\r\n[unit.0]\r\ntype_id=3\r\n",
     0,
     0,
     kAxisStripped,
     {}},
    {"TypesAfterTwentyThousandOthers",
     "multiplayer.mis",
     Sections(20000,
              "[unit_type.20000]\r\ntype_id=1\r\nname=bunker\r\n"
              "[unit.0]\r\ntype_id=3\r\n"),
     0,
     0,
     kAxisStripped,
     {}},
};

INSTANTIATE_TEST_SUITE_P(Rules, IniRuleTest, testing::ValuesIn(kRuleCases),
                         [](const auto& info) {
                           return std::string(info.param.name);
                         });

// ---- Names that would lead out of the game folder ------------------------

// A "SIM" value names a profile in the ship's own folder. One that would
// lead anywhere else is treated as a profile that does not open: the backup
// stops with the ship-config message and nothing outside is read.
TEST(EscapingNameTest, ShipConfigNeverLeadsOutOfTheShipFolder) {
  const std::vector<std::string> sims = {"..\\..\\bait",
                                         "../../bait",
                                         "..\\yamato\\yamato",
                                         "C:\\bait",
                                         "C:bait",
                                         "/tmp/bait",
                                         "\\\\server\\share\\bait",
                                         "..",
                                         "."};
  for (const auto& sim : sims) {
    SCOPED_TRACE(sim);
    InstallFixture install;
    WriteInstall(install);
    install.WriteRaw("ships/yamato/ship.cfg", "[FLTSIM.0]\r\nSIM=" + sim +
                                                  "\r\n[FLTSIM.1]\r\nSIM="
                                                  "yamato\r\n");
    testing_support::FaultDisk disk(install.systemDisk());
    install.UseDisk(disk);
    EXPECT_EQ(install.Backup(0), 1);
    EXPECT_EQ(install.recorder.Lines(),
              std::vector<std::string>{
                  "Unable to complete backup: Error is original ship config "
                  "'yamato.cfg', could not open " +
                  sim + ".dp"});
    ExpectAllInside(disk, install.game());
  }
}

// On POSIX a file name may hold "\\", which every path of the program takes
// for a separator: "..\\..\\bait.dp" in the objects folder would have
// the backup read, and a swap write, outside the game. No Windows folder can
// hold such a name; the program does not see it.
TEST(EscapingNameTest, NamesHoldingABackslashAreNotListed) {
  InstallFixture install;
  WriteInstall(install);
  const std::string bait = install.Read("../bait.dp");
  install.WriteRaw("objects_dp/..\\..\\bait.dp", bait);
  install.WriteRaw("objects_dp/a\\b.dp", bait);
  testing_support::FaultDisk disk(install.systemDisk());
  install.UseDisk(disk);
  EXPECT_EQ(install.Backup(0), 0);
  EXPECT_EQ(install.Swap(AxisFriendly), 0);
  EXPECT_TRUE(install.recorder.messages.empty())
      << testing::PrintToString(install.recorder.Lines());
  ExpectAllInside(disk, install.game());
  EXPECT_EQ(install.Read("../bait.dp"), bait);
  EXPECT_FALSE(install.Exists("tolvex/backups/objects_dp/a\\b.dp"));
  EXPECT_FALSE(install.Exists("tolvex/backups/objects_dp/a"));
}

// A pipe or a device where a file should be is no file: reading one would
// wait for ever or never end. Where a file is named (a ship's profile, its
// configuration, the mission, the id list), each is refused like an
// unreadable file; found by a listing of profiles, it is no profile and is
// passed over.
enum class SpecialFileFails { kBackup, kSwap, kNothing };

struct SpecialFile {
  const char* name;
  const char* path;
  SpecialFileFails fails;
  const char* message;  // part of the one message; none when nothing fails
};

void PrintTo(const SpecialFile& c, std::ostream* out) { *out << c.name; }

class SpecialFileTest : public testing::TestWithParam<SpecialFile> {};

TEST_P(SpecialFileTest, IsRefusedNotWaitedFor) {
  const SpecialFile& c = GetParam();
  for (bool pipe : {true, false}) {
    SCOPED_TRACE(pipe ? "pipe" : "endless device");
    InstallFixture install;
    WriteInstall(install);
    fs::path path = install.game() / c.path;
    fs::remove(path);
    if (pipe)
      ASSERT_EQ(::mkfifo(path.c_str(), 0644), 0);
    else
      fs::create_symlink("/dev/zero", path);
    EXPECT_EQ(install.Backup(0), c.fails == SpecialFileFails::kBackup);
    if (c.fails != SpecialFileFails::kBackup) {
      EXPECT_EQ(install.Swap(AxisFriendly), c.fails == SpecialFileFails::kSwap);
    }
    const auto& recorder = install.recorder;
    if (c.fails == SpecialFileFails::kNothing) {
      EXPECT_TRUE(recorder.messages.empty())
          << testing::PrintToString(recorder.Lines());
      EXPECT_FALSE(install.Exists(std::string("tolvex/backups/") + c.path));
      const fs::file_status left = fs::symlink_status(path);
      EXPECT_TRUE(pipe ? fs::is_fifo(left) : fs::is_symlink(left));
      continue;
    }
    ASSERT_EQ(recorder.messages.size(), 1u);
    EXPECT_NE(recorder.messages[0].text.find(c.message), std::string::npos)
        << recorder.messages[0].text;
  }
}

INSTANTIATE_TEST_SUITE_P(
    PipesAndDevices, SpecialFileTest,
    testing::Values(SpecialFile{"ObjectProfile", "objects_dp/bunker.dp",
                                SpecialFileFails::kNothing, ""},
                    SpecialFile{"ShipConfig", "ships/yamato/ship.cfg",
                                SpecialFileFails::kBackup, "Could not read"},
                    SpecialFile{"ShipProfile", "ships/yamato/yamato.dp",
                                SpecialFileFails::kBackup,
                                "could not open yamato.dp"},
                    SpecialFile{"Mission", "multiplayer.mis",
                                SpecialFileFails::kSwap,
                                "Unable to location multiplayer.mis file"},
                    SpecialFile{"IdList", "tolvex/idlist.txt",
                                SpecialFileFails::kSwap, "Could not read"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- Bounded memory -------------------------------------------------------

// Peak memory of `work` run in a child process, in kilobytes.
long PeakKilobytesOf(const std::function<void()>& work) {
  pid_t child = ::fork();
  if (child == 0) {
    work();
    ::_exit(0);
  }
  int status = 0;
  rusage usage{};
  ::wait4(child, &status, 0, &usage);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  return usage.ru_maxrss;
}

// A mission of a hundred thousand tiny distinct keys costs memory in
// proportion to its size, not more: the index holds one entry per key.
TEST(HostileMemoryTest, MissionMemoryGrowsWithItsSize) {
  InstallFixture install;
  WriteInstall(install);
  auto missionOf = [](int keys) {
    std::string text = "[unit_type.0]\r\n";
    for (int i = 0; i < keys; ++i) text += "k" + std::to_string(i) + "=\r\n";
    return text;
  };
  auto peakFor = [&](int keys) {
    install.WriteRaw("multiplayer.mis", missionOf(keys));
    return PeakKilobytesOf([&install] {
      UnitTypeTable table;
      std::string mission = install.WorkDir() + "\\..\\multiplayer.mis";
      (void)BuildUnitTypeTable(install.install(), mission.c_str(), table);
    });
  };
  long small = peakFor(1000);
  long large = peakFor(400000);
  const long fileKilobytes = static_cast<long>(missionOf(400000).size() / 1024);
  // Under the sanitizers every allocation costs several times its size.
  EXPECT_LT(large - small, 64 * fileKilobytes)
      << "peak " << large << " kB against " << small << " kB for a "
      << fileKilobytes << " kB mission";
}

// ---- Names that would inject lines into the state file --------------------

// The state file keeps its two sections, "LAST_SAVE" and the keys of
// stripped profiles, whatever the profiles are called. A name the state file
// cannot hold as a key (a leading "[" or ";", an "=") is refused by the INI
// engine: the swap stops with an error naming the state file and saying
// why, its mode unchanged, and the profile it had just put back stays
// stripped, as in any swap that fails part way. A name with a line break is
// never stripped: no mission can name a type so, since its values end at
// the line.
struct InjectedName {
  std::string base;         // the profile's name without ".dp"
  std::string missionName;  // the unit type that should match it
  int swap;
};

void PrintTo(const InjectedName& name, std::ostream* out) {
  *out << testing::PrintToString(name.base);
}

class InjectedNameTest : public testing::TestWithParam<InjectedName> {};

TEST_P(InjectedNameTest, StateFileKeepsItsStructure) {
  const InjectedName& c = GetParam();
  InstallFixture install;
  WriteInstall(install);
  const std::string profile = "objects_dp/" + c.base + ".dp";
  const std::string bytes = InstallFixture::Profile(true, 2);
  install.WriteRaw(profile, bytes);
  install.WriteRaw("multiplayer.mis", "[unit_type.0]\r\ntype_id=1\r\nname=" +
                                          c.missionName + "\r\n");
  ASSERT_EQ(install.Backup(0), 0);
  EXPECT_EQ(install.Swap(AxisFriendly), c.swap);
  const auto& recorder = install.recorder;
  if (c.swap == 1) {
    ASSERT_EQ(recorder.messages.size(), 1u);
    EXPECT_NE(recorder.messages[0].text.find("tolvex.ini"), std::string::npos);
    EXPECT_NE(recorder.messages[0].text.find("cannot hold this name"),
              std::string::npos)
        << recorder.messages[0].text;
    EXPECT_EQ(install.Read(profile), testing_support::StrippedProfile(bytes));
  } else {
    EXPECT_TRUE(recorder.messages.empty());
    EXPECT_EQ(install.Read(profile), bytes);
  }
  // Line by line: the two headers, the mode, stripped profiles' keys.
  const std::string state = install.Read("tolvex/tolvex.ini");
  std::size_t begin = 0;
  while (begin < state.size()) {
    std::size_t end = state.find("\r\n", begin);
    ASSERT_NE(end, std::string::npos) << state;
    std::string line = state.substr(begin, end - begin);
    begin = end + 2;
    EXPECT_TRUE(line == "[MAIN]" || line == "[STRIPPED_DPS]" ||
                line == "LAST_SAVE=" + std::to_string(c.swap ? 4 : 2) ||
                line == "bunker.dp=guns stripped" ||
                line == "yamato.dp=guns stripped")
        << "line in the state file: " << line;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Names, InjectedNameTest,
    testing::Values(InjectedName{"[MAIN]", "[MAIN]", 1},
                    InjectedName{";note", ";note", 1},
                    InjectedName{"LAST_SAVE=1", "LAST_SAVE=1", 1},
                    InjectedName{"line\nLAST_SAVE=1", "line", 0},
                    InjectedName{"cr\r[MAIN]", "cr", 0}));

}  // namespace
