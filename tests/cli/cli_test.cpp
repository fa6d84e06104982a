// tolvex-cli as a script meets it: each command's messages, the stream each
// goes to and the exit status; preview against what the following swap
// really strips; status and preview leaving every byte in place; usage
// errors.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "cli_process.h"
#include "support/install_fixture.h"

namespace {
namespace fs = std::filesystem;
using cli_test::CliResult;
using cli_test::RunCli;
using cli_test::Snapshot;
using testing_support::InstallFixture;

const std::string kBackedUp = "FYI: DP's successfully backed up.\n";
const std::string kNoGame =
    "Error: Invalid installation!!!\nCould not locate CFS or CFS2 "
    "executable.\n\nTOLVEX must be in tolvex folder in\nyour main CFS or CFS2 "
    "folder\nError: Error doing initial backing up\nof damage profiles.\n";

// A CFS2 install whose mission decides sides in every way a swap knows:
// by the mission (bunker, pillbox through the id list, fletcher), by the
// profile's own misc_data (fla, yamato), by an earlier profile of the same
// unit type (flak takes fla's side 2 although its own is 1), never (radar,
// side 0), and not at all (hut matches no unit type; tree has no guns).
void WriteSidesInstall(const InstallFixture& install) {
  install.Write("objects_dp/bunker.dp", InstallFixture::Profile(true, 1));
  install.Write("objects_dp/fla.dp", InstallFixture::Profile(true, 2));
  install.Write("objects_dp/flak.dp", InstallFixture::Profile(true, 1));
  install.Write("objects_dp/flak.cdp", "compiled");
  install.Write("objects_dp/hut.dp", InstallFixture::Profile(true, 2));
  install.Write("objects_dp/pillbox.dp", InstallFixture::Profile(true));
  install.Write("objects_dp/radar.dp", InstallFixture::Profile(true, 2));
  install.Write("objects_dp/tree.dp", InstallFixture::Profile(false, 2));
  install.Write("ships/yamato/ship.cfg",
                InstallFixture::ShipConfig({"yamato"}));
  install.Write("ships/yamato/yamato.dp", InstallFixture::Profile(true, 2));
  install.Write("ships/fletcher/ship.cfg",
                InstallFixture::ShipConfig({"fletcher"}));
  install.Write("ships/fletcher/fletcher.dp", InstallFixture::Profile(true));
  install.Write("multiplayer.mis",
                "[unit_type.0]\ntype_id=1\nallegiance=2\nname=Bunker\n"
                "[unit_type.1]\ntype_id=2\nallegiance=-1\nname=Flak Gun\n"
                "[unit_type.2]\ntype_id=3\nallegiance=0\nname=Radar\n"
                "[unit_type.3]\ntype_id=4\nallegiance=-1\nname=Yamato\n"
                "[unit_type.4]\ntype_id=5\nallegiance=1\nname=Fletcher\n"
                "[unit.0]\ntype_id=6\nallegiance=1\n");
  install.Write("tolvex/idlist.txt", "[CFS2]\n6=Pillbox\n");
}

std::vector<std::string> Args(const InstallFixture& install,
                              std::vector<std::string> command) {
  command.insert(command.begin(), {"-C", install.work().string()});
  return command;
}

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string Lower(std::string text) {
  for (char& c : text)
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// The file at `path`, or the one whose name differs only in letter case,
// as the program finds it.
fs::path FindIgnoringCase(const fs::path& path) {
  if (fs::exists(path) || !fs::is_directory(path.parent_path())) return path;
  for (const auto& entry : fs::directory_iterator(path.parent_path()))
    if (Lower(entry.path().filename().string()) ==
        Lower(path.filename().string()))
      return entry.path();
  return path;
}

// The live profiles (relative to the game folder, with backslashes, as a
// preview names them) that differ from their backup copy.
std::set<std::string> ProfilesDifferingFromBackup(const fs::path& game) {
  std::set<std::string> differing;
  fs::path backups = game / "tolvex" / "backups";
  for (const auto& entry : fs::recursive_directory_iterator(backups)) {
    if (!entry.is_regular_file()) continue;
    fs::path relative = fs::relative(entry.path(), backups);
    if (ReadFile(FindIgnoringCase(game / relative)) != ReadFile(entry.path())) {
      std::string name = relative.generic_string();
      std::replace(name.begin(), name.end(), '/', '\\');
      differing.insert(name);
    }
  }
  return differing;
}

// The keys of the state file's STRIPPED_DPS section, in file order: the
// order in which the swap stripped them.
std::vector<std::string> StrippedKeys(const fs::path& work) {
  std::istringstream state(ReadFile(work / "tolvex.ini"));
  std::vector<std::string> keys;
  bool inSection = false;
  for (std::string line; std::getline(state, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.starts_with("[")) {
      inSection = line == "[STRIPPED_DPS]";
    } else if (inSection && line.find('=') != std::string::npos) {
      keys.push_back(line.substr(0, line.find('=')));
    }
  }
  return keys;
}

struct PreviewLine {
  std::string path, reason;
};

std::vector<PreviewLine> ParsePreview(const std::string& out) {
  std::vector<PreviewLine> lines;
  std::istringstream text(out);
  for (std::string line; std::getline(text, line);) {
    auto tab = line.find('\t');
    lines.push_back({line.substr(0, tab),
                     tab == std::string::npos ? "" : line.substr(tab + 1)});
  }
  return lines;
}

// ---- Usage --------------------------------------------------------------

struct UsageCase {
  std::vector<std::string> args;
  std::string error;
};

TEST(CliUsageTest, RefusesBadCommandLinesWithOneHintLineAndStatus2) {
  InstallFixture install;
  WriteSidesInstall(install);
  const UsageCase cases[] = {
      {{}, "missing command"},
      {{"frob"}, "unknown command 'frob'"},
      {{"swap"}, "swap needs a side: allied or axis"},
      {{"swap", "up"}, "unknown side 'up' (allied or axis)"},
      {{"preview"}, "preview needs a side: allied or axis"},
      {{"preview", "both"}, "unknown side 'both' (allied or axis)"},
      {{"restore", "axis"}, "unexpected argument 'axis'"},
      {{"swap", "axis", "now"}, "unexpected argument 'now'"},
      {{"-C"}, "-C needs a folder"},
      {{"-C", "."}, "missing command"},
      {{"-C", ".", "-C", ".", "status"}, "-C given twice"},
      {{"--force", "backup"}, "unknown option '--force'"},
      {{"Backup"}, "unknown command 'Backup'"},
  };
  auto before = Snapshot(install.game());
  for (const UsageCase& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    CliResult result = RunCli(c.args);
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err,
              "tolvex-cli: " + c.error + " (try 'tolvex-cli --help')\n");
  }
  EXPECT_EQ(Snapshot(install.game()), before);
}

TEST(CliUsageTest, HelpListsEveryCommandAndVersionNamesTheRelease) {
  for (const char* flag : {"--help", "-h"}) {
    CliResult help = RunCli({flag});
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.err, "");
    for (const char* command :
         {"-C DIR", "backup", "swap allied", "swap axis", "restore", "rebackup",
          "preview allied|axis", "status", "--version"})
      EXPECT_NE(help.out.find(command), std::string::npos) << command;
  }
  CliResult version = RunCli({"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, "tolvex 1.2.0.1\n");
  EXPECT_EQ(version.err, "");
}

// Makes `folder` the current directory for its lifetime.
class CurrentDirectory {
 public:
  explicit CurrentDirectory(const fs::path& folder)
      : previous_(fs::current_path()) {
    fs::current_path(folder);
  }
  ~CurrentDirectory() {
    std::error_code ignored;
    fs::current_path(previous_, ignored);
  }
  CurrentDirectory(const CurrentDirectory&) = delete;
  CurrentDirectory& operator=(const CurrentDirectory&) = delete;

 private:
  fs::path previous_;
};

TEST(CliUsageTest, WorkFolderIsTheCurrentDirectoryOrTheOneGiven) {
  InstallFixture install;
  WriteSidesInstall(install);
  const CurrentDirectory inWorkFolder(install.work());
  CliResult here = RunCli({"backup"});
  EXPECT_EQ(here.out, kBackedUp);
  EXPECT_TRUE(install.Exists("tolvex/tolvex.ini"));

  InstallFixture other;
  WriteSidesInstall(other);
  CliResult relative = RunCli(
      {"-C", fs::relative(other.work(), install.work()).string(), "backup"});
  EXPECT_EQ(relative.out, kBackedUp);
  EXPECT_TRUE(other.Exists("tolvex/tolvex.ini"));

  std::string missing = (install.game() / "nowhere").string();
  CliResult absent = RunCli({"-C", missing, "backup"});
  EXPECT_EQ(absent.status, 1);
  EXPECT_EQ(absent.out, "");
  EXPECT_TRUE(
      absent.err.starts_with("tolvex-cli: cannot work in " + missing + ": "))
      << absent.err;
}

// ---- The dialog's commands ---------------------------------------------

struct DialogCase {
  const char* name;
  std::function<void(const InstallFixture&)> prepare;
  std::vector<std::string> command;
  std::string out, err;
  int status;
};

void BackedUp(const InstallFixture& install) {
  ASSERT_EQ(RunCli(Args(install, {"backup"})).status, 0);
}

void EmptyBackupOfObjects(const InstallFixture& install) {
  BackedUp(install);
  for (const auto& entry :
       fs::directory_iterator(install.work() / "backups" / "objects_dp"))
    fs::remove(entry.path());
}

void NoGame(const InstallFixture& install) {
  BackedUp(install);
  install.Remove("cfs2.exe");
}

TEST(CliDialogCommandTest, EachCommandPrintsTheDialogsMessagesAndStatus) {
  const DialogCase cases[] = {
      {"first backup", nullptr, {"backup"}, kBackedUp, "", 0},
      {"second backup", BackedUp, {"backup"}, "", "", 0},
      {"swap axis",
       BackedUp,
       {"swap", "axis"},
       "FYI: Axis mission objects and\nships are now friendly.\n",
       "",
       0},
      {"swap allied",
       BackedUp,
       {"swap", "allied"},
       "FYI: Allied mission objects and\nships are now friendly.\n",
       "",
       0},
      {"swap on the first start",
       nullptr,
       {"swap", "axis"},
       kBackedUp + "FYI: Axis mission objects and\nships are now friendly.\n",
       "",
       0},
      {"restore",
       BackedUp,
       {"restore"},
       "FYI: Original damage profiles restored\n",
       "",
       0},
      {"rebackup",
       BackedUp,
       {"rebackup"},
       "FYI: DP's successfuly re-backed up\n",
       "",
       0},
      {"swap without mission",
       [](const InstallFixture& install) {
         BackedUp(install);
         install.Remove("multiplayer.mis");
       },
       {"swap", "axis"},
       "",
       "Error: Unable to location multiplayer.mis file\n"
       "Error: Error swapping to friendly Axis DP's.\n",
       1},
      {"swap with an unknown unit type",
       [](const InstallFixture& install) {
         BackedUp(install);
         install.Write("tolvex/idlist.txt", "[CFS2]\n");
       },
       {"swap", "allied"},
       "",
       "Error: Mission error, name of unit.0 unknown\n"
       "Error: Error swapping to friendly Allies DP's.\n",
       1},
      {"restore without object backups",
       EmptyBackupOfObjects,
       {"restore"},
       "",
       "Error: Could not locate backup object DP's\n"
       "Error: Error restoring original DP's.\n",
       1},
      {"rebackup whose restore fails",
       EmptyBackupOfObjects,
       {"rebackup"},
       "",
       "Error: Could not locate backup object DP's\n"
       "Error: Error restoring original DP's before re-backing up\n",
       1},
      {"rebackup whose backup fails",
       [](const InstallFixture& install) {
         BackedUp(install);
         install.Remove("ships/yamato/ship.cfg");
         install.Remove("ships/fletcher/ship.cfg");
       },
       {"rebackup"},
       "",
       "Unable to complete backup: Could not locate any original ships\n"
       "Error: Error backing up DP's\n",
       1},
      {"backup without game", NoGame, {"backup"}, "", kNoGame, 1},
      {"swap without game", NoGame, {"swap", "allied"}, "", kNoGame, 1},
      {"restore without game", NoGame, {"restore"}, "", kNoGame, 1},
      {"rebackup without game", NoGame, {"rebackup"}, "", kNoGame, 1},
  };
  for (const DialogCase& c : cases) {
    SCOPED_TRACE(c.name);
    InstallFixture install;
    WriteSidesInstall(install);
    if (c.prepare) c.prepare(install);
    CliResult result = RunCli(Args(install, c.command));
    EXPECT_EQ(result.out, c.out);
    EXPECT_EQ(result.err, c.err);
    EXPECT_EQ(result.status, c.status);
  }
}

TEST(CliDialogCommandTest, NoticesAndErrorsKeepTheProgramsOrderWhenMerged) {
  InstallFixture install;
  WriteSidesInstall(install);
  install.Remove("multiplayer.mis");
  CliResult result = RunCli(Args(install, {"swap", "axis"}), /*merged=*/true);
  EXPECT_EQ(result.out, kBackedUp +
                            "Error: Unable to location multiplayer.mis file\n"
                            "Error: Error swapping to friendly Axis DP's.\n");
  EXPECT_EQ(result.status, 1);
}

TEST(CliDialogCommandTest, CommandsChangeTheInstallAsTheDialogDoes) {
  InstallFixture install;
  WriteSidesInstall(install);
  ASSERT_EQ(RunCli(Args(install, {"swap", "axis"})).status, 0);
  EXPECT_EQ(StrippedKeys(install.work()),
            (std::vector<std::string>{"bunker.dp", "fla.dp", "flak.dp",
                                      "yamato.dp"}));
  EXPECT_FALSE(install.Exists("objects_dp/flak.cdp"));

  ASSERT_EQ(RunCli(Args(install, {"restore"})).status, 0);
  EXPECT_TRUE(ProfilesDifferingFromBackup(install.game()).empty());
  EXPECT_TRUE(StrippedKeys(install.work()).empty());

  // A re-backup whose backup failed leaves no state file, so the next
  // command's start backs up afresh.
  install.Remove("ships/yamato/ship.cfg");
  install.Remove("ships/fletcher/ship.cfg");
  EXPECT_EQ(RunCli(Args(install, {"rebackup"})).status, 1);
  EXPECT_FALSE(install.Exists("tolvex/tolvex.ini"));
}

// ---- preview --------------------------------------------------------------

TEST(CliPreviewTest, ListsWhatTheSwapStripsAndWhy) {
  struct Case {
    const char* side;
    std::string out;
  };
  const Case cases[] = {
      {"axis",
       "objects_dp\\bunker.dp\tunit type \"Bunker\", side 2 from the mission\n"
       "objects_dp\\fla.dp\tunit type \"Flak Gun\", side 2 from its own "
       "misc_data\n"
       "objects_dp\\flak.dp\tunit type \"Flak Gun\", side 2 from the "
       "misc_data of fla.dp\n"
       "ships\\yamato\\yamato.dp\tunit type \"Yamato\", side 2 from its own "
       "misc_data\n"},
      {"allied",
       "objects_dp\\pillbox.dp\tunit type \"Pillbox\", side 1 from the "
       "mission\n"
       "ships\\fletcher\\fletcher.dp\tunit type \"Fletcher\", side 1 from the "
       "mission\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.side);
    InstallFixture install;
    WriteSidesInstall(install);
    BackedUp(install);
    auto before = Snapshot(install.game());
    CliResult preview = RunCli(Args(install, {"preview", c.side}));
    EXPECT_EQ(preview.out, c.out);
    EXPECT_EQ(preview.err, "");
    EXPECT_EQ(preview.status, 0);
    EXPECT_EQ(Snapshot(install.game()), before);
  }
}

// Preview and the swap that follows it on the same install must name the
// same files in the same order: on our small install and on both samples.
TEST(CliPreviewTest, NamesExactlyWhatTheFollowingSwapStrips) {
  struct Install {
    const char* name;
    std::function<void(const InstallFixture&)> write;
  };
  auto sample = [](const char* folder) {
    return [folder](const InstallFixture& install) {
      fs::remove(install.game() / "cfs2.exe");
      fs::copy(
          fs::path(TOLVEX_EXAMPLES_DIR) / folder, install.game(),
          fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    };
  };
  const Install installs[] = {{"sides", WriteSidesInstall},
                              {"examples/cfs2", sample("cfs2")},
                              {"examples/cfs1", sample("cfs1")}};
  for (const Install& which : installs) {
    for (const char* side : {"allied", "axis"}) {
      SCOPED_TRACE(std::string(which.name) + " " + side);
      InstallFixture install;
      which.write(install);
      BackedUp(install);
      // Start from the other side's swap: the preview must not depend on
      // what the live profiles hold now.
      const char* other = std::string(side) == "axis" ? "allied" : "axis";
      ASSERT_EQ(RunCli(Args(install, {"swap", other})).status, 0);

      auto before = Snapshot(install.game());
      CliResult preview = RunCli(Args(install, {"preview", side}));
      ASSERT_EQ(preview.status, 0) << preview.err;
      EXPECT_EQ(Snapshot(install.game()), before);

      ASSERT_EQ(RunCli(Args(install, {"swap", side})).status, 0);
      std::vector<PreviewLine> lines = ParsePreview(preview.out);
      std::set<std::string> previewed;
      std::vector<std::string> previewedNames;
      std::set<std::string> seenNames;
      for (const PreviewLine& line : lines) {
        EXPECT_FALSE(line.reason.empty()) << line.path;
        previewed.insert(line.path);
        std::string name = line.path.substr(line.path.rfind('\\') + 1);
        if (seenNames.insert(Lower(name)).second)
          previewedNames.push_back(name);
      }
      EXPECT_FALSE(previewed.empty());
      EXPECT_EQ(previewed, ProfilesDifferingFromBackup(install.game()));
      EXPECT_EQ(previewedNames, StrippedKeys(install.work()));
    }
  }
}

TEST(CliPreviewTest, RefusesWhatASwapWouldRefuseAndWritesNothing) {
  struct Case {
    const char* name;
    std::function<void(const InstallFixture&)> prepare;
    std::string err;
  };
  const Case cases[] = {
      {"no backup", nullptr,
       "Error: Invalid backup of DP's, INI file not found\n"},
      {"no mission",
       [](const InstallFixture& install) {
         BackedUp(install);
         install.Remove("multiplayer.mis");
       },
       "Error: Unable to location multiplayer.mis file\n"},
      {"unknown unit type",
       [](const InstallFixture& install) {
         BackedUp(install);
         install.Write("tolvex/idlist.txt", "[CFS2]\n");
       },
       "Error: Mission error, name of unit.0 unknown\n"},
      {"no object backups", EmptyBackupOfObjects,
       "Error: Could not locate backup object DP's\n"},
      {"no game", NoGame,
       "Error: Invalid installation!!!\nCould not locate CFS or CFS2 "
       "executable.\n\nTOLVEX must be in tolvex folder in\nyour main CFS or "
       "CFS2 folder\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    InstallFixture install;
    WriteSidesInstall(install);
    if (c.prepare) c.prepare(install);
    auto before = Snapshot(install.game());
    CliResult result = RunCli(Args(install, {"preview", "axis"}));
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, c.err);
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(Snapshot(install.game()), before);
  }
}

// ---- status ---------------------------------------------------------------

std::string StatusHead(const InstallFixture& install) {
  return "Edition:     CFS2 (cfs2.exe)\nWork folder: " +
         fs::canonical(install.work()).string() +
         "\nGame folder: " + fs::canonical(install.game()).string() + "\n";
}

TEST(CliStatusTest, ReportsAnInstallWithoutBackupAndWritesNothing) {
  InstallFixture install;
  WriteSidesInstall(install);
  auto before = Snapshot(install.game());
  CliResult result = RunCli(Args(install, {"status"}));
  EXPECT_EQ(result.out,
            StatusHead(install) +
                "Backup:      none complete (no tolvex.ini); the next start "
                "of tolvex backs up the game's profiles\n");
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(Snapshot(install.game()), before);
}

TEST(CliStatusTest, ReportsTheLastSwapAndProfilesChangedSinceTheBackup) {
  InstallFixture install;
  WriteSidesInstall(install);
  ASSERT_EQ(RunCli(Args(install, {"swap", "axis"})).status, 0);

  const std::string backup =
      "Backup:      complete, 6 object profiles, 2 ship profiles in 2 ship "
      "folders\n";
  auto before = Snapshot(install.game());
  CliResult clean = RunCli(Args(install, {"status"}));
  EXPECT_EQ(clean.out, StatusHead(install) + backup +
                           "Last mode:   Axis friendly (LAST_SAVE=2)\n"
                           "Stripped by the last swap: 4\n"
                           "  bunker.dp\n  fla.dp\n  flak.dp\n  yamato.dp\n"
                           "Changed since the backup: 0\n");
  EXPECT_EQ(clean.err, "");
  EXPECT_EQ(clean.status, 0);
  EXPECT_EQ(Snapshot(install.game()), before);

  // A mod after the backup: one unstripped and one stripped profile
  // rewritten, one profile gone. Stripped gun stations alone are no change.
  install.Write("objects_dp/hut.dp", InstallFixture::Profile(true, 1));
  install.WriteRaw("objects_dp/bunker.dp",
                   install.Read("objects_dp/bunker.dp") + "[extra]\r\n");
  install.Remove("ships/fletcher/fletcher.dp");
  before = Snapshot(install.game());
  CliResult changed = RunCli(Args(install, {"status"}));
  EXPECT_NE(changed.out.find("Changed since the backup: 3\n"
                             "  objects_dp\\bunker.dp (differs from its "
                             "backup)\n"
                             "  objects_dp\\hut.dp (differs from its backup)\n"
                             "  ships\\fletcher\\fletcher.dp (missing or "
                             "unreadable)\n"),
            std::string::npos)
      << changed.out;
  EXPECT_NE(changed.out.find("Re-backup"), std::string::npos);
  EXPECT_EQ(changed.out.find('\x1b'), std::string::npos);  // plain text
  EXPECT_EQ(changed.status, 0);
  EXPECT_EQ(Snapshot(install.game()), before);
}

TEST(CliStatusTest, NamesEveryLastMode) {
  struct Case {
    std::vector<std::string> command;
    std::string line;
  };
  const Case cases[] = {
      {{"backup"},
       "Last mode:   restored or freshly backed up (LAST_SAVE=4)\n"},
      {{"swap", "allied"}, "Last mode:   Allied friendly (LAST_SAVE=1)\n"},
      {{"swap", "axis"}, "Last mode:   Axis friendly (LAST_SAVE=2)\n"},
      {{"restore"},
       "Last mode:   restored or freshly backed up (LAST_SAVE=4)\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    InstallFixture install;
    WriteSidesInstall(install);
    ASSERT_EQ(RunCli(Args(install, c.command)).status, 0);
    CliResult result = RunCli(Args(install, {"status"}));
    EXPECT_NE(result.out.find(c.line), std::string::npos) << result.out;
  }
}

TEST(CliStatusTest, FailsLikeTheDialogWithoutAGame) {
  InstallFixture install;
  WriteSidesInstall(install);
  install.Remove("cfs2.exe");
  CliResult result = RunCli(Args(install, {"status"}));
  EXPECT_EQ(result.out, "");
  EXPECT_TRUE(result.err.starts_with("Error: Invalid installation!!!\n"));
  EXPECT_EQ(result.status, 1);
}

}  // namespace
