// tolvex-cli as a script meets it: each command's messages, the stream each
// goes to and the exit status; preview against what the following swap
// really strips; status counting what the files are, also after a failed
// swap; status and preview leaving every byte in place; --json parsed back;
// -q; usage errors.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "cli_process.h"
#include "json_value.h"
#include "support/install_fixture.h"
#include "support/locked_file.h"
#include "support/shown_texts.h"

namespace {
namespace fs = std::filesystem;
using cli_test::CliResult;
using cli_test::JsonValue;
using cli_test::ParseJson;
using cli_test::RunCli;
using cli_test::Snapshot;
using testing_support::InstallFixture;

// A notice as tolvex-cli prints it.
std::string Printed(const std::string& notice) {
  // Each notice is the shown text in its FYI form, ended by one line break per notice.
  return testing_support::shown::Fyi(notice) + "\n";
}

const std::string kBackedUp = Printed(testing_support::shown::kBackedUp);
// Printed by a backup that finds tolvex.ini already present; it is a literal rather than a shown
// text because it is not a dialog notice.
const std::string kAlreadyBackedUp =
    "Backup: already complete (tolvex.ini present); nothing copied.\n";
const std::string kAxisSwapped = Printed(testing_support::shown::kAxisSwapped);
const std::string kAlliedSwapped =
    Printed(testing_support::shown::kAlliedSwapped);
// {NOGAMEHINT} is a marker, not text: each test swaps it for NoGameHint of its own install,
// because the hint names that install's folders.
const std::string kNoGame =
    "Error: Invalid installation!!!\nCould not locate CFS or CFS2 "
    "executable.\n\nTOLVEX must be in tolvex folder in\nyour main CFS or CFS2 "
    "folder\n{NOGAMEHINT}Error: Error doing initial backing up\nof damage "
    "profiles.\n";

// A CFS2 install whose mission decides sides in every way a swap knows:
// by the mission (bunker, pillbox through the id list, fletcher), by the
// profile's own misc_data (fla, yamato), by an earlier profile of the same
// unit type (flak takes fla's side 2 although its own is 1), never (radar,
// side 0), and not at all (hut matches no unit type; tree has no guns).
void WriteSidesInstall(const InstallFixture& install) {
  // Bunker's own misc_data says side 1, but its unit type in the mission has allegiance=2, so a
  // preview gives it "side 2 from the mission".
  install.Write("objects_dp/bunker.dp", InstallFixture::Profile(true, 1));
  install.Write("objects_dp/fla.dp", InstallFixture::Profile(true, 2));
  // Flak's own side 1 is passed over: its unit type Flak Gun has allegiance=-1, and fla.dp, the
  // earlier profile of that type, gives side 2.
  install.Write("objects_dp/flak.dp", InstallFixture::Profile(true, 1));
  // A compiled copy next to flak.dp; the Axis swap that strips flak.dp removes it (checked in
  // CommandsChangeTheInstallAsTheDialogDoes).
  install.Write("objects_dp/flak.cdp", "compiled");
  // Hut matches no unit type, so no swap strips it; the status tests use it as a profile a mod can
  // rewrite without it being stripped.
  install.Write("objects_dp/hut.dp", InstallFixture::Profile(true, 2));
  // Pillbox has no side of its own: unit.0 (type_id 6, allegiance 1) and the id list's "6=Pillbox"
  // make it Allied.
  install.Write("objects_dp/pillbox.dp", InstallFixture::Profile(true));
  install.Write("objects_dp/radar.dp", InstallFixture::Profile(true, 2));
  // A profile without guns, left out of every count (the backup reports 6 object profiles among
  // these 7 .dp files).
  install.Write("objects_dp/tree.dp", InstallFixture::Profile(false, 2));
  install.Write("ships/yamato/ship.cfg",
                InstallFixture::ShipConfig({"yamato"}));
  install.Write("ships/yamato/yamato.dp", InstallFixture::Profile(true, 2));
  install.Write("ships/fletcher/ship.cfg",
                InstallFixture::ShipConfig({"fletcher"}));
  install.Write("ships/fletcher/fletcher.dp", InstallFixture::Profile(true));
  // Types 1 to 5 are described by unit_type sections; allegiance=-1 leaves the side to the
  // profiles, and 0 means no side. Type 6 appears only in unit.0, so it needs the id list.
  install.Write("multiplayer.mis",
                "[unit_type.0]\ntype_id=1\nallegiance=2\nname=Bunker\n"
                "[unit_type.1]\ntype_id=2\nallegiance=-1\nname=Flak Gun\n"
                "[unit_type.2]\ntype_id=3\nallegiance=0\nname=Radar\n"
                "[unit_type.3]\ntype_id=4\nallegiance=-1\nname=Yamato\n"
                "[unit_type.4]\ntype_id=5\nallegiance=1\nname=Fletcher\n"
                "[unit.0]\ntype_id=6\nallegiance=1\n");
  // Overwriting this with an empty [CFS2] section makes the swap fail with "name of unit.0
  // unknown" (type 6 unnamed).
  install.Write("tolvex/idlist.txt", "[CFS2]\n6=Pillbox\n");
}

// Prepends "-C <work folder>" so the run works on this fixture's install, whatever the current
// directory is.
std::vector<std::string> Args(const InstallFixture& install,
                              std::vector<std::string> command) {
  command.insert(command.begin(), {"-C", install.work().string()});
  return command;
}

// The work folder and the game folder as the program names them: the
// system's own form, links resolved.
std::string ShownWork(const InstallFixture& install) {
  // fs::canonical resolves links and dot segments; that form is what the program prints in its
  // messages.
  return fs::canonical(install.work()).string();
}
std::string ShownGame(const InstallFixture& install) {
  return fs::canonical(install.game()).string();
}

// The line that follows "Mission error, name of unit.N unknown": the id
// list's path, whether it is missing or lacks the type, and what it is for.
std::string IdListHint(const InstallFixture& install, int unit, int type,
                       bool idListMissing, const char* section = "CFS2") {
  // The id list sits in the work folder, named with a "/" separator as the program prints it.
  const std::string idList = ShownWork(install) + "/idlist.txt";
  // One wording when the file is absent, the other when it exists but its edition section lacks
  // the type; `section` is "CFS2" or "CFS".
  const std::string where =
      idListMissing
          ? "there is no id list (" + idList + ") to name it"
          : idList + " has no name for it in its [" + section + "] section";
  // The whole hint line, ending in a line break. For unit 0 of type 6 it begins "Hint: unit.0 is
  // of type 6, which the mission does not describe, and ...".
  return "Hint: unit." + std::to_string(unit) + " is of type " +
         std::to_string(type) + ", which the mission does not describe, and " +
         where +
         ". The id list names the unit types a mission uses without "
         "describing them: /usr/share/doc/tolvex/idlist.md says when a mission "
         "needs one and how to write it.\n";
}

// The line that follows "Invalid installation!!!": where the game was
// looked for.
std::string NoGameHint(const InstallFixture& install) {
  // The game folder is the canonical parent of the work folder, and both are named in the hint.
  return "Hint: tolvex looked for cfs2.exe or combatfs.exe (in any letter "
         "case) in " +
         ShownGame(install) + ", the folder above its work folder " +
         ShownWork(install) +
         ". Put tolvex in the game's tolvex folder, or name the game folder: "
         "tolvex-cli -C <game folder>.\n";
}

std::string ReadFile(const fs::path& path) {
  // A file that cannot be opened reads as "", so a missing live profile differs from any non-empty
  // backup copy.
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string Lower(std::string text) {
  // The cast to unsigned char keeps std::tolower defined for bytes above 127, such as code-page
  // letters in file names.
  for (char& c : text)
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// The file at `path`, or the one whose name differs only in letter case,
// as the program finds it.
fs::path FindIgnoringCase(const fs::path& path) {
  // A path that exists, or whose folder is missing, is returned unchanged. Otherwise the first
  // entry whose name matches ignoring letter case is returned. If nothing matches, `path` comes
  // back as it was and later reads as "".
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
  // The recursive walk throws if there is no backups folder, so callers must have made a backup
  // first.
  fs::path backups = game / "tolvex" / "backups";
  // Only regular files count. A live profile found only in another letter case is compared through
  // FindIgnoringCase.
  for (const auto& entry : fs::recursive_directory_iterator(backups)) {
    if (!entry.is_regular_file()) continue;
    fs::path relative = fs::relative(entry.path(), backups);
    // In the form the command line prints: "/" between the names.
    if (ReadFile(FindIgnoringCase(game / relative)) != ReadFile(entry.path()))
      differing.insert(relative.generic_string());
  }
  return differing;
}

// The keys of the state file's STRIPPED_DPS section, in file order: the
// order in which the swap stripped them.
std::vector<std::string> StrippedKeys(const fs::path& work) {
  // A missing tolvex.ini reads as "", giving no keys; the restore check relies on an empty result.
  std::istringstream state(ReadFile(work / "tolvex.ini"));
  std::vector<std::string> keys;
  bool inSection = false;
  for (std::string line; std::getline(state, line);) {
    // Drops a trailing CR so a state file with CRLF line ends gives the same keys.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.starts_with("[")) {
      // Any section header ends STRIPPED_DPS unless it is exactly that header, so keys of a later
      // section are never taken.
      inSection = line == "[STRIPPED_DPS]";
    } else if (inSection && line.find('=') != std::string::npos) {
      keys.push_back(line.substr(0, line.find('=')));
    }
  }
  return keys;
}

struct PreviewLine {
  // One preview line split at its first tab: the profile's path, then everything after that tab.
  std::string path, reason;
};

// A line without a tab gives the whole line as the path and an empty reason. Further tabs stay in
// the reason, for example the "(changed since the backup ...)" field.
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
  // The command line exactly as tolvex-cli receives it, and the message expected between
  // "tolvex-cli: " and the help hint.
  std::vector<std::string> args;
  std::string error;
};

// The arguments go in without "-C", so each case is judged on its own command line. The snapshot
// shows that none of them touches the install.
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
      {{"swap", "Axes"}, "unknown side 'Axes' (allied or axis)"},
      {{"--json", "swap", "axis"},
       "--json works with status, preview and games only"},
      {{"--json", "backup"},
       "--json works with status, preview and games only"},
      {{"status", "-Q"}, "unknown option '-Q'"},
      {{"swap", "axis", "--now"}, "unknown option '--now'"},
      // After "--" nothing is an option.
      {{"--", "-q", "status"}, "unknown command '-q'"},
      {{"help", "swap"}, "unknown command 'help'"},
      {{"-Q", "status"}, "unknown option '-Q'"},
      // "/?" asks for the help on Windows only.
      {{"/?"}, "unknown command '/?'"},
  };
  // The install is never named to these runs, so an unchanged snapshot also means no run wandered
  // into the game folder.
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

// Options go anywhere, as GNU tools take them: after the command they
// mean what they mean before it; "help" is --help.
TEST(CliUsageTest, OptionsAfterTheCommandAreTakenAsBefore) {
  InstallFixture install;
  WriteSidesInstall(install);
  const std::string work = install.work().string();
  // The same request with "--json" and "-C" before and after the command must give identical
  // output and status.
  const CliResult before = RunCli({"-C", work, "--json", "status"});
  const CliResult after = RunCli({"status", "--json", "-C", work});
  EXPECT_EQ(before.status, 0);
  EXPECT_EQ(after.status, before.status);
  EXPECT_EQ(after.out, before.out);
  // "-q" at the very end still silences the swap's notice.
  const CliResult quiet = RunCli({"-C", work, "swap", "axis", "-q"});
  EXPECT_EQ(quiet.status, 0) << quiet.err;
  EXPECT_EQ(quiet.out, "");
  // "help" is the only word in place of a command that means --help. "help swap" is refused in the
  // usage test.
  EXPECT_EQ(RunCli({"help"}).out, RunCli({"--help"}).out);
  EXPECT_EQ(RunCli({"help"}).status, 0);
}

TEST(CliUsageTest, HelpListsEveryCommandAndVersionNamesTheRelease) {
  for (const char* flag : {"--help", "-h"}) {
    // Both spellings of the help flag must succeed and print only to standard output.
    CliResult help = RunCli({flag});
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.err, "");
    // Each entry must appear somewhere in the help text, including "/?", which is listed although
    // only Windows takes it.
    for (const char* command :
         {"-C DIR", "backup", "swap allied", "swap axis", "restore", "rebackup",
          "preview allied|axis", "status", "--version", "-q", "--json", "/?"})
      EXPECT_NE(help.out.find(command), std::string::npos) << command;
  }
  CliResult version = RunCli({"--version"});
  EXPECT_EQ(version.status, 0);
  // The exact version line, with its line break.
  EXPECT_EQ(version.out, "tolvex 1.2.0.1\n");
  EXPECT_EQ(version.err, "");
}

// Makes `folder` the current directory for its lifetime.
class CurrentDirectory {
 public:
  // The old directory is saved before the change, so the destructor can return to it.
  explicit CurrentDirectory(const fs::path& folder)
      : previous_(fs::current_path()) {
    fs::current_path(folder);
  }
  // The error_code form of current_path cannot throw, so restoring in a destructor never raises
  // during stack unwinding.
  ~CurrentDirectory() {
    std::error_code ignored;
    fs::current_path(previous_, ignored);
  }
  // Copying is deleted so that only one object restores the saved directory.
  CurrentDirectory(const CurrentDirectory&) = delete;
  CurrentDirectory& operator=(const CurrentDirectory&) = delete;

 private:
  fs::path previous_;
};

TEST(CliUsageTest, WorkFolderIsTheCurrentDirectoryOrTheOneGiven) {
  InstallFixture install;
  WriteSidesInstall(install);
  // The current directory stays the work folder for the rest of the test, including the runs for
  // `other` and `missing`.
  const CurrentDirectory inWorkFolder(install.work());
  CliResult here = RunCli({"backup"});
  EXPECT_EQ(here.out, kBackedUp);
  EXPECT_TRUE(install.Exists("tolvex/tolvex.ini"));

  InstallFixture other;
  WriteSidesInstall(other);
  // The relative path is computed from the current directory, so "-C" with it reaches `other`'s
  // work folder.
  CliResult relative = RunCli(
      {"-C", fs::relative(other.work(), install.work()).string(), "backup"});
  EXPECT_EQ(relative.out, kBackedUp);
  EXPECT_TRUE(other.Exists("tolvex/tolvex.ini"));

  // A folder that does not exist; the error must name it, and what follows the ": " is the
  // system's reason, which is not checked.
  std::string missing = (install.game() / "nowhere").string();
  CliResult absent = RunCli({"-C", missing, "backup"});
  EXPECT_EQ(absent.status, 1);
  EXPECT_EQ(absent.out, "");
  // Only the start of the message is checked: the system's reason after it can vary.
  EXPECT_TRUE(
      absent.err.starts_with("tolvex-cli: cannot work in " + missing + ": "))
      << absent.err;
}

// The game folder stands for its tolvex folder, named with -C or as the
// current directory; looking makes no folder, a command that writes does.
TEST(CliUsageTest, TheGameFolderStandsForItsTolvexFolder) {
  InstallFixture install;
  WriteSidesInstall(install);
  // Without its tolvex folder the game folder has nothing yet to report on.
  fs::remove_all(install.work());
  // Both looking commands must give this message and status 1, and must not make the tolvex
  // folder.
  const std::string noWorkFolderYet =
      "Error: " + ShownGame(install) + " has no tolvex folder yet (" +
      ShownGame(install) +
      "/tolvex), so nothing is backed up: make the backup with tolvex-cli "
      "backup, or start tolvex.\n";
  const auto before = Snapshot(install.game());
  for (const std::vector<std::string>& look :
       {std::vector<std::string>{"status"}, {"preview", "axis"}}) {
    SCOPED_TRACE(look[0]);
    // The game folder itself is named with -C. The program treats it as its tolvex folder.
    std::vector<std::string> args = {"-C", install.game().string()};
    args.insert(args.end(), look.begin(), look.end());
    const CliResult result = RunCli(args);
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, noWorkFolderYet);
    EXPECT_EQ(Snapshot(install.game()), before);
  }

  // A writing command named with the game folder creates the tolvex folder and backs up into it.
  const CliResult backup = RunCli({"-C", install.game().string(), "backup"});
  EXPECT_EQ(backup.status, 0) << backup.err;
  EXPECT_EQ(backup.out, kBackedUp);
  EXPECT_TRUE(install.Exists("tolvex/tolvex.ini"));
  EXPECT_TRUE(install.Exists("tolvex/backups/objects_dp/bunker.dp"));

  // From here on the game folder is the current directory, and status shows the work folder as its
  // tolvex folder.
  const CurrentDirectory inGameFolder(install.game());
  const CliResult status = RunCli({"status"});
  EXPECT_EQ(status.status, 0) << status.err;
  EXPECT_NE(status.out.find("Work folder: " + ShownWork(install) + "\n"),
            std::string::npos)
      << status.out;
}

// A folder of the game's own data is never a work folder: every command
// refuses it, naming where to work instead, and writes nothing.
TEST(CliUsageTest, RefusesTheGamesDataFoldersAndWritesNothing) {
  InstallFixture install;
  WriteSidesInstall(install);
  // A finished backup first, so the refusal cannot stem from a missing backup.
  ASSERT_EQ(RunCli(Args(install, {"backup"})).status, 0);
  const auto before = Snapshot(install.game());
  // "ships", "objects_dp" and "ships/yamato" exist already. "SHIPS" is made only for this test on
  // a case-sensitive file system, and it is refused just as "ships" is.
  for (const char* folder : {"ships", "objects_dp", "ships/yamato", "SHIPS"}) {
    SCOPED_TRACE(folder);
    const fs::path named = install.game() / folder;
    fs::create_directories(named);
    // Taken after the folder is made, so the only change a refused command could add would be its
    // own writes.
    const auto withFolder = Snapshot(install.game());
    const std::string shown = fs::canonical(named).string();
    for (const std::vector<std::string>& command :
         {std::vector<std::string>{"backup"},
          {"swap", "axis"},
          {"status"},
          {"preview", "allied"}}) {
      SCOPED_TRACE(command[0]);
      std::vector<std::string> args = {"-C", named.string()};
      args.insert(args.end(), command.begin(), command.end());
      const CliResult result = RunCli(args);
      EXPECT_EQ(result.status, 1);
      EXPECT_EQ(result.out, "");
      EXPECT_EQ(result.err,
                "Error: Cannot work in " + shown +
                    ": it is one of the game's data folders, and tolvex "
                    "writes nothing there.\nWork in the game's tolvex "
                    "folder, " +
                    ShownGame(install) + "/tolvex, or name the game folder, " +
                    ShownGame(install) + ".\n");
      EXPECT_EQ(Snapshot(install.game()), withFolder);
    }
    // The extra SHIPS folder is removed again (it is empty), so the final comparison with `before`
    // holds.
    if (std::string(folder) == "SHIPS") fs::remove(named);
  }
  EXPECT_EQ(Snapshot(install.game()), before);
}

// "Invalid installation!!!" is followed by where the game was looked for.
TEST(CliUsageTest, NoGameSaysWhereItLooked) {
  InstallFixture install;
  WriteSidesInstall(install);
  // Without the executable, every command stops at the game check.
  install.Remove("cfs2.exe");
  const std::string hint = NoGameHint(install);
  for (const std::vector<std::string>& command :
       {std::vector<std::string>{"backup"}, {"status"}}) {
    SCOPED_TRACE(command[0]);
    const CliResult result = RunCli(Args(install, command));
    EXPECT_EQ(result.status, 1);
    EXPECT_TRUE(result.err.starts_with("Error: Invalid installation!!!\n"))
        << result.err;
    // The hint follows directly after the last line of the "Invalid installation!!!" message.
    EXPECT_NE(result.err.find("CFS2 folder\n" + hint), std::string::npos)
        << result.err;
  }
}

// ---- The dialog's commands ---------------------------------------------

struct DialogCase {
  const char* name;
  // Brings the fresh install into the case's starting state. It may be empty, and then the command
  // meets a bare install.
  std::function<void(const InstallFixture&)> prepare;
  std::vector<std::string> command;
  std::string out, err;
  // The exit status expected, next to the exact standard output and standard error.
  int status;
};

void BackedUp(const InstallFixture& install) {
  // ASSERT_EQ in a helper ends only the helper, so a failed backup is recorded and the caller goes
  // on.
  ASSERT_EQ(RunCli(Args(install, {"backup"})).status, 0);
}

void EmptyBackupOfObjects(const InstallFixture& install) {
  // After a good backup, every object backup copy is deleted but the folder and tolvex.ini stay.
  // Restore then meets a backup that claims completeness but has no object copies.
  BackedUp(install);
  for (const auto& entry :
       fs::directory_iterator(install.work() / "backups" / "objects_dp"))
    fs::remove(entry.path());
}

void NoGame(const InstallFixture& install) {
  // The backup comes first, so the later failure is caused by the missing executable, not by the
  // missing backup.
  BackedUp(install);
  install.Remove("cfs2.exe");
}

// Each case starts from a fresh install. For example, "swap on the first start" has no prepare
// step: the swap backs up first and prints both notices.
TEST(CliDialogCommandTest, EachCommandPrintsTheDialogsMessagesAndStatus) {
  const DialogCase cases[] = {
      {"first backup", nullptr, {"backup"}, kBackedUp, "", 0},
      {"second backup", BackedUp, {"backup"}, kAlreadyBackedUp, "", 0},
      {"swap axis", BackedUp, {"swap", "axis"}, kAxisSwapped, "", 0},
      {"swap allied", BackedUp, {"swap", "allied"}, kAlliedSwapped, "", 0},
      {"swap on the first start",
       nullptr,
       {"swap", "axis"},
       kBackedUp + kAxisSwapped,
       "",
       0},
      {"restore",
       BackedUp,
       {"restore"},
       Printed(testing_support::shown::kRestored),
       "",
       0},
      {"rebackup",
       BackedUp,
       {"rebackup"},
       Printed(testing_support::shown::kReBackedUp),
       "",
       0},
      {"swap without mission",
       [](const InstallFixture& install) {
         BackedUp(install);
         // Removed after the backup, so only the swap itself meets the missing mission.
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
         // The id list keeps its [CFS2] header but no longer names type 6, the type of unit.0.
         install.Write("tolvex/idlist.txt", "[CFS2]\n");
       },
       {"swap", "allied"},
       "",
       "Error: Mission error, name of unit.0 unknown\n{HINT}"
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
         // With both ship.cfg files gone, the backup half of the re-backup finds no ships. The
         // restore half succeeds.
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
    // Cases without a prepare step run on the install exactly as WriteSidesInstall left it.
    if (c.prepare) c.prepare(install);
    CliResult result = RunCli(Args(install, c.command));
    std::string err = c.err;
    // The id list's line names the install's own folder.
    if (auto at = err.find("{HINT}"); at != std::string::npos)
      err.replace(at, 6, IdListHint(install, 0, 6, false));
    // "{NOGAMEHINT}" is 12 characters long, replaced by the hint naming this install's folders.
    if (auto at = err.find("{NOGAMEHINT}"); at != std::string::npos)
      err.replace(at, 12, NoGameHint(install));
    EXPECT_EQ(result.out, c.out);
    EXPECT_EQ(result.err, err);
    EXPECT_EQ(result.status, c.status);
  }
}

TEST(CliDialogCommandTest, NoticesAndErrorsKeepTheProgramsOrderWhenMerged) {
  InstallFixture install;
  WriteSidesInstall(install);
  install.Remove("multiplayer.mis");
  // There is no backup yet, so the swap's start still backs up and prints that notice before the
  // mission error. The merged stream shows the two in that order.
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
  // The keys are bare file names in the order the swap stripped them: the four side-2 profiles of
  // the Axis swap.
  EXPECT_EQ(StrippedKeys(install.work()),
            (std::vector<std::string>{"bunker.dp", "fla.dp", "flak.dp",
                                      "yamato.dp"}));
  EXPECT_FALSE(install.Exists("objects_dp/flak.cdp"));

  ASSERT_EQ(RunCli(Args(install, {"restore"})).status, 0);
  // After restore every live profile again equals its backup copy, and the state file records
  // nothing as stripped.
  EXPECT_TRUE(ProfilesDifferingFromBackup(install.game()).empty());
  EXPECT_TRUE(StrippedKeys(install.work()).empty());

  // A re-backup whose backup failed leaves no state file, so the next
  // command's start backs up afresh.
  install.Remove("ships/yamato/ship.cfg");
  install.Remove("ships/fletcher/ship.cfg");
  // The re-backup fails because no ship folder has a ship.cfg. The state file it removed stays
  // away.
  EXPECT_EQ(RunCli(Args(install, {"rebackup"})).status, 1);
  EXPECT_FALSE(install.Exists("tolvex/tolvex.ini"));
}

// ---- preview --------------------------------------------------------------

TEST(CliPreviewTest, ListsWhatTheSwapStripsAndWhy) {
  struct Case {
    const char* side;
    std::string out;
  };
  // Axis strips the four side-2 profiles and Allied the two side-1 ones. Hut, radar and tree are
  // never listed.
  const Case cases[] = {
      {"axis",
       "objects_dp/bunker.dp\tunit type \"Bunker\", side 2 from the mission\n"
       "objects_dp/fla.dp\tunit type \"Flak Gun\", side 2 from its own "
       "misc_data\n"
       "objects_dp/flak.dp\tunit type \"Flak Gun\", side 2 from the "
       "misc_data of fla.dp\n"
       "ships/yamato/yamato.dp\tunit type \"Yamato\", side 2 from its own "
       "misc_data\n"},
      {"allied",
       "objects_dp/pillbox.dp\tunit type \"Pillbox\", side 1 from the "
       "mission\n"
       "ships/fletcher/fletcher.dp\tunit type \"Fletcher\", side 1 from the "
       "mission\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.side);
    InstallFixture install;
    // Each side gets a fresh install with a backup, so the preview runs against the same starting
    // files.
    WriteSidesInstall(install);
    BackedUp(install);
    auto before = Snapshot(install.game());
    CliResult preview = RunCli(Args(install, {"preview", c.side}));
    EXPECT_EQ(preview.out, c.out);
    EXPECT_EQ(preview.err, "");
    EXPECT_EQ(preview.status, 0);
    // Preview must leave every byte of the game folder, work folder included, as it found it.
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
  // Each sample gets its own function that copies that sample's folder over the game folder.
  // cfs2.exe is removed first, so only the executable the sample brings stays.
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

      // The real swap, on the same files the preview saw.
      ASSERT_EQ(RunCli(Args(install, {"swap", side})).status, 0);
      std::vector<PreviewLine> lines = ParsePreview(preview.out);
      std::set<std::string> previewed;
      std::vector<std::string> previewedNames;
      std::set<std::string> seenNames;
      // Every line must carry a reason. The bare file names are collected in first-seen order,
      // without letter-case duplicates, for comparison with the state file's keys.
      for (const PreviewLine& line : lines) {
        EXPECT_FALSE(line.reason.empty()) << line.path;
        previewed.insert(line.path);
        // With no "/" in the path, rfind gives npos, and npos + 1 is 0, so the whole path is taken
        // as the name.
        std::string name = line.path.substr(line.path.rfind('/') + 1);
        // Only the first spelling of a name is kept. If objects_dp/a.dp and ships/x/A.dp were both
        // listed, only "a.dp" would be expected in STRIPPED_DPS.
        if (seenNames.insert(Lower(name)).second)
          previewedNames.push_back(name);
      }
      EXPECT_FALSE(previewed.empty());
      // After this side's swap only its stripped profiles differ from their backup copies, so the
      // two sets must match exactly.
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
  // Each case is one reason a swap would stop; a preview must stop for it with the same first
  // message, without the swap's trailing "Error swapping" line.
  const Case cases[] = {
      // Not the swap's "INI file not found": the CLI's commands make the
      // backup first, so only a preview meets an install without one.
      {"no backup", nullptr,
       "Error: No backup yet (no tolvex.ini in the work folder), so nothing "
       "to preview: make one with tolvex-cli backup, or start tolvex\n"},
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
       "Error: Mission error, name of unit.0 unknown\n{HINT}"},
      {"no object backups", EmptyBackupOfObjects,
       "Error: Could not locate backup object DP's\n"},
      {"no game", NoGame,
       "Error: Invalid installation!!!\nCould not locate CFS or CFS2 "
       "executable.\n\nTOLVEX must be in tolvex folder in\nyour main CFS or "
       "CFS2 folder\n{NOGAMEHINT}"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    InstallFixture install;
    WriteSidesInstall(install);
    if (c.prepare) c.prepare(install);
    auto before = Snapshot(install.game());
    // Always the Axis preview: each prepared fault stops it before any profile is judged.
    CliResult result = RunCli(Args(install, {"preview", "axis"}));
    std::string err = c.err;
    if (auto at = err.find("{HINT}"); at != std::string::npos)
      err.replace(at, 6, IdListHint(install, 0, 6, false));
    if (auto at = err.find("{NOGAMEHINT}"); at != std::string::npos)
      err.replace(at, 12, NoGameHint(install));
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, err);
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(Snapshot(install.game()), before);
  }
}

// ---- status ---------------------------------------------------------------

std::string StatusHead(const InstallFixture& install) {
  // Every install in these tests is CFS2 with cfs2.exe, so the edition line is fixed. Both folders
  // are printed in canonical form.
  return "Edition:     CFS2 (cfs2.exe)\nWork folder: " +
         fs::canonical(install.work()).string() +
         "\nGame folder: " + fs::canonical(install.game()).string() + "\n";
}

TEST(CliStatusTest, ReportsAnInstallWithoutBackupAndWritesNothing) {
  InstallFixture install;
  WriteSidesInstall(install);
  auto before = Snapshot(install.game());
  // With no backup, status still succeeds and writes nothing, ending after the backup line.
  CliResult result = RunCli(Args(install, {"status"}));
  EXPECT_EQ(result.out,
            StatusHead(install) +
                "Backup:      none complete yet (no tolvex.ini); make one with "
                "tolvex-cli backup, or start tolvex\n");
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(Snapshot(install.game()), before);
}

TEST(CliStatusTest, ReportsTheLastSwapAndProfilesChangedSinceTheBackup) {
  InstallFixture install;
  WriteSidesInstall(install);
  // A first swap backs up and strips, leaving a recorded Axis swap to report.
  ASSERT_EQ(RunCli(Args(install, {"swap", "axis"})).status, 0);

  // Six object profiles and two ship profiles: eight profiles in all, matching the 4 stripped plus
  // 4 as backed up below.
  const std::string backup =
      "Backup:      complete, 6 object profiles, 2 ship profiles in 2 ship "
      "folders\n";
  auto before = Snapshot(install.game());
  CliResult clean = RunCli(Args(install, {"status"}));
  EXPECT_EQ(clean.out,
            StatusHead(install) + backup +
                "Last mode:   Axis friendly (LAST_SAVE=2)\n"
                "Profiles:    4 stripped, 4 as backed up, 0 changed since the "
                "backup, 0 missing\n"
                "Stripped now: 4\n"
                "  objects_dp/bunker.dp\n  objects_dp/fla.dp\n"
                "  objects_dp/flak.dp\n  ships/yamato/yamato.dp\n"
                "Changed since the backup: 0\n"
                "Kept copies in the changed folder: 0\n");
  EXPECT_EQ(clean.err, "");
  EXPECT_EQ(clean.status, 0);
  EXPECT_EQ(Snapshot(install.game()), before);

  // A mod after the backup: one unstripped and one stripped profile
  // rewritten, one profile gone. Stripped gun stations alone are no change,
  // and a profile the state file records as stripped that a mod rewrote is
  // no sign of a swap that did not finish.
  install.Write("objects_dp/hut.dp", InstallFixture::Profile(true, 1));
  // Bunker is one of the stripped profiles. After this rewrite it counts as changed, so stripped
  // falls from 4 to 3. With hut changed and fletcher gone the counts read 3 + 2 + 2 + 1 = 8.
  install.WriteRaw("objects_dp/bunker.dp",
                   install.Read("objects_dp/bunker.dp") + "[extra]\r\n");
  // A profile that is gone is counted and listed as missing, not as changed.
  install.Remove("ships/fletcher/fletcher.dp");
  before = Snapshot(install.game());
  CliResult changed = RunCli(Args(install, {"status"}));
  EXPECT_NE(changed.out.find(
                "Profiles:    3 stripped, 2 as backed up, 2 changed since the "
                "backup, 1 missing\n"
                "Stripped now: 3\n"
                "  objects_dp/fla.dp\n  objects_dp/flak.dp\n"
                "  ships/yamato/yamato.dp\n"
                "Changed since the backup: 2\n"
                "  objects_dp/bunker.dp\n"
                "  objects_dp/hut.dp\n"
                "Missing: 1\n"
                "  ships/fletcher/fletcher.dp (missing)\n"
                "Kept copies in the changed folder: 0\n"),
            std::string::npos)
      << changed.out;
  // None of these mod changes may be reported as a disagreement with the state file.
  EXPECT_EQ(changed.out.find("Mismatch:"), std::string::npos) << changed.out;
  // What happens to the changed profiles, and how to keep them.
  EXPECT_NE(changed.out.find("keeps a copy of each in the changed folder"),
            std::string::npos)
      << changed.out;
  EXPECT_NE(changed.out.find("press Re-backup\n(tolvex-cli rebackup) before "
                             "swapping again."),
            std::string::npos)
      << changed.out;
  // The advice must never be to delete tolvex.ini.
  EXPECT_EQ(changed.out.find("delete tolvex.ini"), std::string::npos);
  // No escape byte, so the text holds no terminal colour codes.
  EXPECT_EQ(changed.out.find('\x1b'), std::string::npos);  // plain text
  EXPECT_EQ(changed.status, 0);
  EXPECT_EQ(Snapshot(install.game()), before);
}

TEST(CliStatusTest, NamesEveryLastMode) {
  struct Case {
    std::vector<std::string> command;
    std::string line;
  };
  // A restore on a fresh install backs up first and then restores; like a plain backup, that
  // leaves LAST_SAVE=4.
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
    // Each command runs on its own fresh install, so the status shows only that command's mode.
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
  // Only the first line is checked; the hint after it is covered by NoGameSaysWhereItLooked.
  EXPECT_TRUE(result.err.starts_with("Error: Invalid installation!!!\n"));
  EXPECT_EQ(result.status, 1);
}

// ---- status after a failed swap ---------------------------------------------

// The line of `out` that starts with `label`, without its line break; ""
// when there is none.
std::string LineStartingWith(const std::string& out, const std::string& label) {
  std::istringstream lines(out);
  // The first matching line wins; getline has already dropped the line break.
  for (std::string line; std::getline(lines, line);)
    if (line.starts_with(label)) return line;
  return "";
}

// What --json printed, parsed; a failure of the test when it is no JSON.
JsonValue JsonOf(const CliResult& result) {
  try {
    // A --json report must be exactly one line, ended by its single line break.
    EXPECT_EQ(std::count(result.out.begin(), result.out.end(), '\n'), 1)
        << "one line: " << result.out;
    return ParseJson(result.out);
  } catch (const std::exception& e) {
    // A parse error becomes a test failure carrying the output, and an empty JsonValue is returned
    // so the test goes on to its other checks.
    ADD_FAILURE() << e.what() << "\n" << result.out;
    return {};
  }
}

using Lock = std::unique_ptr<testing_support::LockedFile>;

// Locks a profile so that no swap can replace it: immutable for root,
// read-only for anyone else.
Lock LockProfile(const InstallFixture& install, const std::string& relative) {
  // Whether the lock took hold is left to the caller: cases check locked() and skip when it is
  // false.
  return std::make_unique<testing_support::LockedFile>(install.game() /
                                                       relative);
}

TEST(CliStatusTest, CountsWhatTheFilesAreAfterASwapThatDidNotFinish) {
  const std::string rerun =
      ": the last swap or restore did not finish. Run tolvex-cli restore.";
  struct Case {
    const char* name;
    // Leaves the install as the failed run left it; a lock it returns
    // stays until the status has been taken.
    std::function<Lock(const InstallFixture&)> prepare;
    // The expected "Last mode:" and "Profiles:" line contents, and the "Mismatch:" text ("" when
    // status must print no such line).
    std::string lastMode, profiles, mismatch;
    // The live paths status must list as stripped now, and the missing lines with their reasons.
    std::vector<std::string> stripped, missing;
  };
  const Case cases[] = {
      {"the mission gone after an Axis swap",
       [](const InstallFixture& install) {
         EXPECT_EQ(RunCli(Args(install, {"swap", "axis"})).status, 0);
         // Removing the mission after a good Axis swap makes the second swap fail. The expected
         // Mismatch line then says the state file records an Axis swap that stripped none, while 4
         // profiles are still stripped.
         install.Remove("multiplayer.mis");
         EXPECT_EQ(RunCli(Args(install, {"swap", "axis"})).status, 1);
         return Lock();
       },
       "Axis friendly (LAST_SAVE=2)",
       "4 stripped, 4 as backed up, 0 changed since the backup, 0 missing",
       "4 profiles are stripped, but tolvex.ini records an Axis swap that "
       "stripped none" +
           rerun,
       {"objects_dp/bunker.dp", "objects_dp/fla.dp", "objects_dp/flak.dp",
        "ships/yamato/yamato.dp"},
       {}},
      // A profile that cannot be replaced is found before the first rename:
      // the run that stops for it changes nothing.
      {"a locked profile in the middle of an Axis swap",
       [](const InstallFixture& install) {
         BackedUp(install);
         // The lock is held through the failing swap and returned, so it lasts until the status
         // checks.
         Lock lock = LockProfile(install, "objects_dp/pillbox.dp");
         if (lock->locked()) {
           // The swap runs only if the lock took hold. Otherwise the case is skipped in the loop
           // below.
           EXPECT_EQ(RunCli(Args(install, {"swap", "axis"})).status, 1);
         }
         return lock;
       },
       "restored or freshly backed up (LAST_SAVE=4)",
       "0 stripped, 8 as backed up, 0 changed since the backup, 0 missing",
       "",
       {},
       {}},
      {"a folder in place of a profile in the middle of an Axis swap",
       [](const InstallFixture& install) {
         BackedUp(install);
         install.Remove("objects_dp/pillbox.dp");
         // A folder named like the profile is neither stripped nor as backed up. The 8 profiles
         // read 7 as backed up and 1 missing, listed as unreadable.
         fs::create_directory(install.game() / "objects_dp/pillbox.dp");
         EXPECT_EQ(RunCli(Args(install, {"swap", "axis"})).status, 1);
         return Lock();
       },
       "restored or freshly backed up (LAST_SAVE=4)",
       "0 stripped, 7 as backed up, 0 changed since the backup, 1 missing",
       "",
       {},
       {"objects_dp/pillbox.dp (unreadable: Is a directory)"}},
      {"a restore stopped by a locked profile after an Axis swap",
       [](const InstallFixture& install) {
         EXPECT_EQ(RunCli(Args(install, {"swap", "axis"})).status, 0);
         // Hut is not stripped, but the lock on it stops the restore. The expected counts show the
         // four Axis strips untouched.
         Lock lock = LockProfile(install, "objects_dp/hut.dp");
         if (lock->locked()) {
           EXPECT_EQ(RunCli(Args(install, {"restore"})).status, 1);
         }
         return lock;
       },
       "Axis friendly (LAST_SAVE=2)",
       "4 stripped, 4 as backed up, 0 changed since the backup, 0 missing",
       "",
       {"objects_dp/bunker.dp", "objects_dp/fla.dp", "objects_dp/flak.dp",
        "ships/yamato/yamato.dp"},
       {}},
      {"an Allied swap stopped by a locked profile after an Axis swap",
       [](const InstallFixture& install) {
         EXPECT_EQ(RunCli(Args(install, {"swap", "axis"})).status, 0);
         // Radar is locked and the Allied swap stops on it. The expected lines still show the
         // earlier Axis swap, with nothing else changed.
         Lock lock = LockProfile(install, "objects_dp/radar.dp");
         if (lock->locked()) {
           EXPECT_EQ(RunCli(Args(install, {"swap", "allied"})).status, 1);
         }
         return lock;
       },
       "Axis friendly (LAST_SAVE=2)",
       "4 stripped, 4 as backed up, 0 changed since the backup, 0 missing",
       "",
       {"objects_dp/bunker.dp", "objects_dp/fla.dp", "objects_dp/flak.dp",
        "ships/yamato/yamato.dp"},
       {}},
      {"a swap that finished",
       [](const InstallFixture& install) {
         // A finished Allied swap strips its two side-1 profiles: 2 stripped and 6 as backed up.
         EXPECT_EQ(RunCli(Args(install, {"swap", "allied"})).status, 0);
         return Lock();
       },
       "Allied friendly (LAST_SAVE=1)",
       "2 stripped, 6 as backed up, 0 changed since the backup, 0 missing",
       "",
       {"objects_dp/pillbox.dp", "ships/fletcher/fletcher.dp"},
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    InstallFixture install;
    WriteSidesInstall(install);
    // Holding the returned lock in `lock` keeps it in place until the end of this loop pass.
    const Lock lock = c.prepare(install);
    // A lock the system would not take means the failed run never happened, so the status
    // expectations do not apply.
    if (lock && !lock->locked()) {
      std::printf("skipped \"%s\": this system cannot lock a file\n", c.name);
      continue;
    }
    const auto before = Snapshot(install.game());
    CliResult text = RunCli(Args(install, {"status"}));
    EXPECT_EQ(text.status, 0);
    EXPECT_EQ(text.err, "");
    EXPECT_EQ(LineStartingWith(text.out, "Last mode:"),
              "Last mode:   " + c.lastMode);
    EXPECT_EQ(LineStartingWith(text.out, "Profiles:"),
              "Profiles:    " + c.profiles);
    // LineStartingWith gives "" when no line has the label, which is the expectation when no
    // mismatch is expected.
    EXPECT_EQ(LineStartingWith(text.out, "Mismatch:"),
              c.mismatch.empty() ? "" : "Mismatch:    " + c.mismatch);
    // The "Stripped now:" block must appear exactly: the count line, then each path indented by
    // two spaces.
    std::string strippedList =
        "Stripped now: " + std::to_string(c.stripped.size()) + "\n";
    for (const std::string& path : c.stripped)
      strippedList += "  " + path + "\n";
    EXPECT_NE(text.out.find(strippedList), std::string::npos) << text.out;
    // With nothing missing, no "Missing:" line may appear at all; otherwise the whole block must.
    std::string missingList =
        c.missing.empty()
            ? ""
            : "Missing: " + std::to_string(c.missing.size()) + "\n";
    for (const std::string& line : c.missing) missingList += "  " + line + "\n";
    if (missingList.empty())
      EXPECT_EQ(text.out.find("Missing:"), std::string::npos) << text.out;
    else
      EXPECT_NE(text.out.find(missingList), std::string::npos) << text.out;

    // The same findings as JSON.
    CliResult json = RunCli(Args(install, {"--json", "status"}));
    EXPECT_EQ(json.status, 0);
    EXPECT_EQ(json.err, "");
    const JsonValue report = JsonOf(json);
    // The JSON must carry the same stripped paths and counts as the text.
    EXPECT_EQ(report["stripped"].Strings(), c.stripped);
    EXPECT_EQ(report["counts"]["stripped"].number,
              static_cast<std::int64_t>(c.stripped.size()));
    EXPECT_EQ(report["counts"]["missing"].number,
              static_cast<std::int64_t>(c.missing.size()));
    // A null mismatch when status agrees; otherwise the same text as after "Mismatch:".
    EXPECT_EQ(report["agrees_with_state_file"].boolean, c.mismatch.empty());
    if (c.mismatch.empty())
      EXPECT_EQ(report["mismatch"].kind, JsonValue::Kind::kNull);
    else
      EXPECT_EQ(report["mismatch"].string, c.mismatch);
    // Both status runs must leave the files as they were.
    EXPECT_EQ(Snapshot(install.game()), before);
  }
}

TEST(CliStatusTest, ListsTheCopiesKeptInTheChangedFolder) {
  InstallFixture install;
  WriteSidesInstall(install);
  // Without a backup too: the copies are the player's profiles.
  install.Write("tolvex/changed/objects_dp/bunker.dp", "one");
  // "bunker (2).dp" sorts before "bunker.dp" in `kept`, because a space (0x20) comes before "."
  // (0x2e).
  install.Write("tolvex/changed/objects_dp/bunker (2).dp", "two");
  install.Write("tolvex/changed/ships/yamato/yamato.dp", "three");
  // A named pipe in the changed folder is not a kept copy: only the three files appear in the
  // list.
  ASSERT_EQ(
      ::mkfifo((install.work() / "changed/objects_dp/pipe.dp").c_str(), 0644),
      0);
  const std::vector<std::string> kept = {"changed/objects_dp/bunker (2).dp",
                                         "changed/objects_dp/bunker.dp",
                                         "changed/ships/yamato/yamato.dp"};
  std::string list = "Kept copies in the changed folder: 3\n";
  for (const std::string& path : kept) list += "  " + path + "\n";

  // The same install is checked first without a backup and then, on the second pass, after one.
  for (bool backedUp : {false, true}) {
    SCOPED_TRACE(backedUp ? "backed up" : "no backup");
    if (backedUp) BackedUp(install);
    CliResult text = RunCli(Args(install, {"status"}));
    EXPECT_EQ(text.status, 0);
    EXPECT_NE(text.out.find(list), std::string::npos) << text.out;
    const JsonValue report =
        JsonOf(RunCli(Args(install, {"--json", "status"})));
    EXPECT_EQ(report["kept_copies"].Strings(), kept);
    // backup_complete follows the pass, while the kept copies stay the same in both.
    EXPECT_EQ(report["backup_complete"].boolean, backedUp);
  }
}

// ---- --json
// -------------------------------------------------------------------

TEST(CliJsonTest, TheReaderOfTheseTestsRefusesWhatIsNoJson) {
  // Each input must be refused: empty text, truncated input, trailing commas, single quotes, a
  // leading zero, a raw tab in a string, an unknown escape, trailing text, a repeated key, a lone
  // surrogate and a cut-short literal.
  for (const char* bad :
       {"", "{", "{\"a\":1,}", "[1,]", "{'a':1}", "{\"a\":01}", "\"a\tb\"",
        "\"\\x\"", "{\"a\":1} x", "{\"a\":1,\"a\":2}", "\"\\ud800\"", "nul"}) {
    SCOPED_TRACE(bad);
    EXPECT_THROW(ParseJson(bad), std::runtime_error);
  }
  // One valid text exercising escapes, a surrogate pair, a negative number, the three literals, an
  // empty object and surrounding spaces.
  const JsonValue value = ParseJson(
      " {\"s\":\"caf\\u00e9 \\\"q\\\" \\\\ \\ud83d\\ude00\",\"n\":-12,"
      "\"a\":[true,false,null],\"o\":{}} ");
  // `keys` keeps an object's keys in document order, which the key-order checks below rely on.
  EXPECT_EQ(value.keys, (std::vector<std::string>{"s", "n", "a", "o"}));
  EXPECT_EQ(value["s"].string, "caf\xc3\xa9 \"q\" \\ \xf0\x9f\x98\x80");
  EXPECT_EQ(value["n"].number, -12);
  EXPECT_EQ(value["a"].array.size(), 3u);
  EXPECT_TRUE(value["a"].array[0].boolean);
  EXPECT_EQ(value["a"].array[2].kind, JsonValue::Kind::kNull);
  EXPECT_EQ(value["o"].kind, JsonValue::Kind::kObject);
}

TEST(CliJsonTest, StatusPrintsOneObjectWithTheDocumentedKeys) {
  // The full key list in the order the report must print it.
  const std::vector<std::string> keys = {"ok",
                                         "command",
                                         "edition",
                                         "work_folder",
                                         "game_folder",
                                         "backup_complete",
                                         "backup",
                                         "last_save",
                                         "last_mode",
                                         "recorded_stripped",
                                         "counts",
                                         "stripped",
                                         "changed",
                                         "missing",
                                         "kept_copies",
                                         "damaged_copies",
                                         "case_twins",
                                         "left_out_ships",
                                         "agrees_with_state_file",
                                         "mismatch",
                                         "errors"};
  struct Case {
    const char* name;
    std::function<void(const InstallFixture&)> prepare;
    bool backupComplete;
    std::int64_t lastSave;
    const char* lastMode;
    std::vector<std::string> recorded;
  };
  // Without a backup there is no state file: last_save 0 and last_mode "none".
  const Case cases[] = {
      {"no backup", nullptr, false, 0, "none", {}},
      {"backed up", BackedUp, true, 4, "restored", {}},
      {"Axis swap",
       [](const InstallFixture& install) {
         EXPECT_EQ(RunCli(Args(install, {"swap", "axis"})).status, 0);
       },
       true,
       2,
       "axis",
       {"bunker.dp", "fla.dp", "flak.dp", "yamato.dp"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    InstallFixture install;
    WriteSidesInstall(install);
    if (c.prepare) c.prepare(install);
    CliResult result = RunCli(Args(install, {"--json", "status"}));
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.err, "");
    const JsonValue report = JsonOf(result);
    EXPECT_EQ(report.keys, keys);
    EXPECT_TRUE(report["ok"].boolean);
    EXPECT_EQ(report["command"].string, "status");
    EXPECT_EQ(report["edition"].string, "CFS2");
    EXPECT_EQ(report["work_folder"].string, ShownWork(install));
    EXPECT_EQ(report["game_folder"].string, ShownGame(install));
    EXPECT_EQ(report["backup_complete"].boolean, c.backupComplete);
    EXPECT_EQ(report["backup"].keys,
              (std::vector<std::string>{"object_profiles", "ship_profiles",
                                        "ship_folders", "problem"}));
    // Backup counts come as 0 until a backup is complete.
    EXPECT_EQ(report["backup"]["object_profiles"].number,
              c.backupComplete ? 6 : 0);
    EXPECT_EQ(report["backup"]["ship_profiles"].number,
              c.backupComplete ? 2 : 0);
    EXPECT_EQ(report["backup"]["ship_folders"].number,
              c.backupComplete ? 2 : 0);
    EXPECT_EQ(report["backup"]["problem"].kind, JsonValue::Kind::kNull);
    EXPECT_EQ(report["last_save"].number, c.lastSave);
    EXPECT_EQ(report["last_mode"].string, c.lastMode);
    EXPECT_EQ(report["recorded_stripped"].Strings(), c.recorded);
    EXPECT_EQ(report["counts"].keys,
              (std::vector<std::string>{"stripped", "as_backed_up", "changed",
                                        "missing"}));
    // The four counts sort the same profiles, so they add up to 8 (6 object + 2 ship profiles)
    // once backed up, and to 0 before.
    const std::int64_t profiles = report["counts"]["stripped"].number +
                                  report["counts"]["as_backed_up"].number +
                                  report["counts"]["changed"].number +
                                  report["counts"]["missing"].number;
    EXPECT_EQ(profiles, c.backupComplete ? 8 : 0);
    // What is stripped now matches, in number, what the state file records as stripped.
    EXPECT_EQ(report["stripped"].Strings().size(), c.recorded.size());
    EXPECT_TRUE(report["agrees_with_state_file"].boolean);
    EXPECT_EQ(report["errors"].array.size(), 0u);
  }
}

TEST(CliJsonTest, AFailedRunPrintsAnObjectWithItsErrorsAndKeepsItsStatus) {
  struct Case {
    const char* name;
    std::function<void(const InstallFixture&)> prepare;
    std::vector<std::string> command;
    std::vector<std::string> captions;
    std::string firstText;
  };
  const Case cases[] = {
      {"status without a game",
       NoGame,
       {"status"},
       {"Error", "Hint"},
       "Invalid installation!!!\nCould not locate CFS or CFS2 executable."
       "\n\nTOLVEX must be in tolvex folder in\nyour main CFS or CFS2 folder"},
      {"preview without a mission",
       [](const InstallFixture& install) {
         BackedUp(install);
         install.Remove("multiplayer.mis");
       },
       {"preview", "axis"},
       {"Error"},
       "Unable to location multiplayer.mis file"},
      {"preview with an unknown unit type",
       [](const InstallFixture& install) {
         BackedUp(install);
         install.Write("tolvex/idlist.txt", "[CFS2]\n");
       },
       {"preview", "allied"},
       {"Error", "Hint"},
       "Mission error, name of unit.0 unknown"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    InstallFixture install;
    WriteSidesInstall(install);
    // Every case here has a prepare step, so it is called without a check.
    c.prepare(install);
    std::vector<std::string> args = c.command;
    args.insert(args.begin(), "--json");
    // The same command without --json, whose standard error the JSON run must repeat exactly.
    CliResult plain = RunCli(Args(install, c.command));
    CliResult result = RunCli(Args(install, args));
    EXPECT_EQ(result.status, 1);
    // Standard error as without --json.
    EXPECT_EQ(result.err, plain.err);
    const JsonValue report = JsonOf(result);
    // A failed run's report has only these three keys, not the status fields.
    EXPECT_EQ(report.keys,
              (std::vector<std::string>{"ok", "command", "errors"}));
    EXPECT_FALSE(report["ok"].boolean);
    EXPECT_EQ(report["command"].string, c.command[0]);
    std::vector<std::string> captions;
    std::string printed;
    // The errors rebuilt as "caption: text" lines must equal standard error, so the JSON carries
    // every printed error line in order.
    for (const JsonValue& error : report["errors"].array) {
      captions.push_back(error["caption"].string);
      printed += error["caption"].string + ": " + error["text"].string + "\n";
    }
    EXPECT_EQ(captions, c.captions);
    ASSERT_FALSE(report["errors"].array.empty());
    EXPECT_EQ(report["errors"].array[0]["text"].string, c.firstText);
    EXPECT_EQ(printed, result.err);
  }

  // An absolute folder that does not exist. The error comes from tolvex-cli itself, with no game
  // involved.
  CliResult absent = RunCli({"--json", "-C", "/nowhere/tolvex", "status"});
  EXPECT_EQ(absent.status, 1);
  const JsonValue report = JsonOf(absent);
  EXPECT_FALSE(report["ok"].boolean);
  ASSERT_EQ(report["errors"].array.size(), 1u);
  EXPECT_EQ(report["errors"].array[0]["caption"].string, "tolvex-cli");
  EXPECT_TRUE(report["errors"].array[0]["text"].string.starts_with(
      "cannot work in /nowhere/tolvex: "));
}

// A file name in a Windows code page, with quotes: still valid JSON, the
// odd byte as the character of its number.
TEST(CliJsonTest, NamesThatAreNoUtf8StayValidJson) {
  InstallFixture install;
  WriteSidesInstall(install);
  // The name holds byte 0xE9, which is not valid UTF-8 on its own, and two double quotes.
  const std::string name = "caf\xe9 \"q\".dp";
  install.Write("objects_dp/" + name, InstallFixture::Profile(true, 2));
  BackedUp(install);
  // Rewriting the profile after the backup, with side 1 in place of 2, makes status list it as
  // changed.
  install.Write("objects_dp/" + name, InstallFixture::Profile(true, 1));
  const JsonValue report = JsonOf(RunCli(Args(install, {"--json", "status"})));
  // The path comes back with the quotes intact and 0xE9 as U+00E9 in UTF-8 (C3 A9).
  EXPECT_EQ(report["changed"].Strings(),
            std::vector<std::string>{"objects_dp/caf\xc3\xa9 \"q\".dp"});
}

// ---- preview
// ------------------------------------------------------------------

TEST(CliPreviewTest, MarksAProfileChangedSinceTheBackup) {
  InstallFixture install;
  WriteSidesInstall(install);
  BackedUp(install);
  // Only fla.dp changes after the backup, so the preview marks it alone, with a third
  // tab-separated field.
  install.WriteRaw("objects_dp/fla.dp",
                   install.Read("objects_dp/fla.dp") + "[mod]\r\n");
  const auto before = Snapshot(install.game());
  CliResult text = RunCli(Args(install, {"preview", "axis"}));
  EXPECT_EQ(text.status, 0);
  EXPECT_EQ(text.out,
            "objects_dp/bunker.dp\tunit type \"Bunker\", side 2 from the "
            "mission\n"
            "objects_dp/fla.dp\tunit type \"Flak Gun\", side 2 from its own "
            "misc_data\t(changed since the backup: the swap keeps a copy in "
            "the changed folder)\n"
            "objects_dp/flak.dp\tunit type \"Flak Gun\", side 2 from the "
            "misc_data of fla.dp\n"
            "ships/yamato/yamato.dp\tunit type \"Yamato\", side 2 from its "
            "own misc_data\n");
  EXPECT_EQ(text.err, "");

  // The JSON preview has its own key set: side and profiles in place of the status fields.
  const JsonValue report =
      JsonOf(RunCli(Args(install, {"--json", "preview", "axis"})));
  EXPECT_EQ(report.keys, (std::vector<std::string>{"ok", "command", "side",
                                                   "profiles", "errors"}));
  std::vector<std::string> changed;
  for (const JsonValue& profile : report["profiles"].array)
    if (profile["changed"].boolean) changed.push_back(profile["path"].string);
  // The JSON flags exactly the profile the text marked as changed.
  EXPECT_EQ(changed, std::vector<std::string>{"objects_dp/fla.dp"});
  EXPECT_EQ(Snapshot(install.game()), before);
}

TEST(CliPreviewTest, JsonListsWhatTheTextLists) {
  struct Expected {
    std::string path, unitType;
    std::int64_t side;
    std::string from, givenBy;
  };
  struct Case {
    const char* side;
    std::vector<Expected> profiles;
  };
  // side_from names the text's reason: "from the mission" is "mission", "from its own misc_data"
  // is "own_misc_data", and an earlier profile's misc_data is "earlier_profile", with that profile
  // in side_given_by.
  const Case cases[] = {
      {"axis",
       {{"objects_dp/bunker.dp", "Bunker", 2, "mission", ""},
        {"objects_dp/fla.dp", "Flak Gun", 2, "own_misc_data", ""},
        {"objects_dp/flak.dp", "Flak Gun", 2, "earlier_profile", "fla.dp"},
        {"ships/yamato/yamato.dp", "Yamato", 2, "own_misc_data", ""}}},
      {"allied",
       {{"objects_dp/pillbox.dp", "Pillbox", 1, "mission", ""},
        {"ships/fletcher/fletcher.dp", "Fletcher", 1, "mission", ""}}},
  };
  // One install serves both sides, since preview writes nothing.
  InstallFixture install;
  WriteSidesInstall(install);
  BackedUp(install);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.side);
    CliResult text = RunCli(Args(install, {"preview", c.side}));
    CliResult json = RunCli(Args(install, {"--json", "preview", c.side}));
    EXPECT_EQ(json.status, 0);
    EXPECT_EQ(json.err, "");
    const JsonValue report = JsonOf(json);
    EXPECT_TRUE(report["ok"].boolean);
    EXPECT_EQ(report["command"].string, "preview");
    EXPECT_EQ(report["side"].string, c.side);
    std::vector<PreviewLine> lines = ParsePreview(text.out);
    ASSERT_EQ(report["profiles"].array.size(), c.profiles.size());
    // Text and JSON must list the same number of profiles, in the same order.
    ASSERT_EQ(lines.size(), c.profiles.size());
    for (std::size_t i = 0; i < c.profiles.size(); ++i) {
      const JsonValue& profile = report["profiles"].array[i];
      const Expected& expected = c.profiles[i];
      SCOPED_TRACE(expected.path);
      EXPECT_EQ(profile.keys, (std::vector<std::string>{
                                  "path", "unit_type", "side", "side_from",
                                  "side_given_by", "changed"}));
      EXPECT_EQ(profile["path"].string, lines[i].path);
      EXPECT_EQ(profile["path"].string, expected.path);
      EXPECT_EQ(profile["unit_type"].string, expected.unitType);
      EXPECT_EQ(profile["side"].number, expected.side);
      EXPECT_EQ(profile["side_from"].string, expected.from);
      // side_given_by is null except for a side taken from an earlier profile.
      if (expected.givenBy.empty())
        EXPECT_EQ(profile["side_given_by"].kind, JsonValue::Kind::kNull);
      else
        EXPECT_EQ(profile["side_given_by"].string, expected.givenBy);
      EXPECT_FALSE(profile["changed"].boolean);
    }
  }
}

// ---- -q and sides
// -------------------------------------------------------------

TEST(CliQuietTest, PrintsErrorsOnly) {
  struct Case {
    const char* name;
    std::function<void(const InstallFixture&)> prepare;
    std::vector<std::string> command;
    std::string err;  // {HINT}: the id list's line
    int status;
  };
  // The "swap with a mission without units" case has no error output: under -q even its
  // standard-error warning is silent, and the swap still succeeds.
  const Case cases[] = {
      {"first backup", nullptr, {"backup"}, "", 0},
      {"second backup", BackedUp, {"backup"}, "", 0},
      {"swap axis", BackedUp, {"swap", "axis"}, "", 0},
      {"restore", BackedUp, {"restore"}, "", 0},
      {"rebackup", BackedUp, {"rebackup"}, "", 0},
      {"swap with a mission without units",
       [](const InstallFixture& install) {
         BackedUp(install);
         install.WriteRaw("multiplayer.mis", "");
       },
       {"swap", "axis"},
       "",
       0},
      {"swap without mission",
       [](const InstallFixture& install) {
         BackedUp(install);
         install.Remove("multiplayer.mis");
       },
       {"swap", "axis"},
       "Error: Unable to location multiplayer.mis file\n"
       "Error: Error swapping to friendly Axis DP's.\n",
       1},
      {"swap with an unknown unit type",
       [](const InstallFixture& install) {
         BackedUp(install);
         install.Write("tolvex/idlist.txt", "[CFS2]\n");
       },
       {"swap", "allied"},
       "Error: Mission error, name of unit.0 unknown\n{HINT}"
       "Error: Error swapping to friendly Allies DP's.\n",
       1},
  };
  for (const Case& c : cases) {
    for (bool quietFirst : {true, false}) {
      SCOPED_TRACE(std::string(c.name) + (quietFirst ? ", -q first" : ""));
      InstallFixture install;
      WriteSidesInstall(install);
      if (c.prepare) c.prepare(install);
      std::vector<std::string> args = c.command;
      // "-q" goes first, before "-C <work folder>", as in -q -C W swap axis.
      if (quietFirst) {
        args = Args(install, args);
        args.insert(args.begin(), "-q");
      } else {
        // "-q" goes between the work folder and the command, as in -C W -q swap axis.
        args.insert(args.begin(), "-q");
        args = Args(install, args);
      }
      CliResult result = RunCli(args);
      std::string err = c.err;
      if (auto at = err.find("{HINT}"); at != std::string::npos)
        err.replace(at, 6, IdListHint(install, 0, 6, false));
      EXPECT_EQ(result.out, "");
      EXPECT_EQ(result.err, err);
      EXPECT_EQ(result.status, c.status);
      // Quiet, not idle.
      EXPECT_TRUE(install.Exists("tolvex/tolvex.ini"));
    }
  }
  // status and preview still print what they were asked for.
  InstallFixture install;
  WriteSidesInstall(install);
  BackedUp(install);
  // -q silences notices only; the report status prints and the preview list stay as they are.
  EXPECT_EQ(RunCli(Args(install, {"-q", "status"})).out,
            RunCli(Args(install, {"status"})).out);
  EXPECT_EQ(RunCli(Args(install, {"-q", "preview", "axis"})).out,
            RunCli(Args(install, {"preview", "axis"})).out);
}

TEST(CliSideTest, SidesAreTakenInAnyLetterCase) {
  struct Case {
    const char* side;
    const char* lower;
    std::string notice;
  };
  const Case cases[] = {
      {"Axis", "axis", kAxisSwapped},
      {"AXIS", "axis", kAxisSwapped},
      {"aXiS", "axis", kAxisSwapped},
      {"Allied", "allied", kAlliedSwapped},
      {"ALLIED", "allied", kAlliedSwapped},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.side);
    // Two identical installs, one per spelling, so the swaps can be compared file for file.
    InstallFixture spelled, lower;
    WriteSidesInstall(spelled);
    WriteSidesInstall(lower);
    BackedUp(spelled);
    BackedUp(lower);
    CliResult preview = RunCli(Args(spelled, {"preview", c.side}));
    EXPECT_EQ(preview.status, 0);
    // A side in any letter case gives the same preview as its lowercase spelling.
    EXPECT_EQ(preview.out, RunCli(Args(lower, {"preview", c.lower})).out);
    CliResult swap = RunCli(Args(spelled, {"swap", c.side}));
    EXPECT_EQ(swap.out, c.notice);
    EXPECT_EQ(swap.err, "");
    EXPECT_EQ(swap.status, 0);
    ASSERT_EQ(RunCli(Args(lower, {"swap", c.lower})).status, 0);
    // The check for non-empty keys rules out the two swaps agreeing only because both stripped
    // nothing.
    EXPECT_FALSE(StrippedKeys(spelled.work()).empty());
    EXPECT_EQ(StrippedKeys(spelled.work()), StrippedKeys(lower.work()));
    EXPECT_EQ(ProfilesDifferingFromBackup(spelled.game()),
              ProfilesDifferingFromBackup(lower.game()));
  }
}

// ---- what the command line adds
// -------------------------------------------------

TEST(CliDialogCommandTest, AMissionWithoutUnitsStripsNothingAndSaysSo) {
  struct Case {
    const char* name;
    std::string mission;
  };
  const Case cases[] = {
      {"empty", ""},
      {"cut short", "[unit_type.0]\r\ntype_"},
      {"binary", std::string("\x7f"
                             "ELF\x02\x01\x01\0\0\xff\xfe\r\n[\0]",
                             16)},
      {"no unit sections", "[mission]\r\nname=Empty skies\r\n"},
  };
  for (const Case& c : cases) {
    for (const char* side : {"axis", "allied"}) {
      SCOPED_TRACE(std::string(c.name) + " " + side);
      InstallFixture install;
      WriteSidesInstall(install);
      BackedUp(install);
      install.WriteRaw("multiplayer.mis", c.mission);
      // With streams merged, the notice on standard output and the warning on standard error come
      // in the order the program wrote them.
      CliResult result = RunCli(Args(install, {"swap", side}), true);
      const std::string warning = "Warning: " + ShownGame(install) +
                                  "/multiplayer.mis lists no units, so "
                                  "nothing was stripped\n";
      // The dialog's notice, then the warning, in the program's order.
      EXPECT_EQ(result.out,
                (std::string(side) == "axis" ? kAxisSwapped : kAlliedSwapped) +
                    warning);
      EXPECT_EQ(result.status, 0);
      // Nothing stripped: every live profile still equals its backup and no key is recorded.
      EXPECT_TRUE(ProfilesDifferingFromBackup(install.game()).empty());
      EXPECT_TRUE(StrippedKeys(install.work()).empty());
      // The warning goes to standard error.
      CliResult split = RunCli(Args(install, {"swap", side}));
      // The second swap runs without merging, to show the warning is on standard error.
      EXPECT_EQ(split.err, warning);
    }
  }
}

TEST(CliDialogCommandTest, AnUnknownUnitTypeNamesTheIdList) {
  struct Case {
    const char* name;
    int edition;
    std::function<void(const InstallFixture&)> write;
    int unit, type;
    bool idListMissing;
    const char* section;
  };
  // The CFS install describes type 1 only, so unit.1, of type 9, is the unit the error names.
  const auto cfs = [](const InstallFixture& install) {
    install.Write("objects_dp/bunker.dp", InstallFixture::Profile(true, 1));
    install.Write("multiplayer.mis",
                  "[unit_type.0]\ntype_id=1\nallegiance=2\nname=Bunker\n"
                  "[unit.0]\ntype_id=1\n[unit.1]\ntype_id=9\nallegiance=2\n");
  };
  // CFS2 lacking the type: 6 appears only under [CFS]. CFS with the type for CFS2 only: 9 appears
  // under [CFS2] alone, so the [CFS] section a CFS game reads lacks it.
  const Case cases[] = {
      {"CFS2, no id list", 2,
       [](const InstallFixture& install) {
         WriteSidesInstall(install);
         install.Remove("tolvex/idlist.txt");
       },
       0, 6, true, "CFS2"},
      {"CFS2, the id list lacks the type", 2,
       [](const InstallFixture& install) {
         WriteSidesInstall(install);
         install.Write("tolvex/idlist.txt", "[CFS2]\n7=Bunker\n[CFS]\n6=X\n");
       },
       0, 6, false, "CFS2"},
      {"CFS, the id list has the type for CFS2 only", 1,
       [cfs](const InstallFixture& install) {
         cfs(install);
         install.Write("tolvex/idlist.txt", "[CFS2]\n9=Bunker\n");
       },
       1, 9, false, "CFS"},
      {"CFS, no id list", 1, cfs, 1, 9, true, "CFS"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Edition 1 for the cases named CFS, 2 for those named CFS2, as in `c.edition`.
    InstallFixture install(c.edition);
    c.write(install);
    BackedUp(install);
    const std::string error = "Error: Mission error, name of unit." +
                              std::to_string(c.unit) + " unknown\n";
    const std::string hint =
        IdListHint(install, c.unit, c.type, c.idListMissing, c.section);
    // The swap adds the dialog's closing error line; the preview below ends with the hint.
    CliResult swap = RunCli(Args(install, {"swap", "axis"}));
    EXPECT_EQ(swap.err,
              error + hint + "Error: Error swapping to friendly Axis DP's.\n");
    EXPECT_EQ(swap.status, 1);
    CliResult preview = RunCli(Args(install, {"preview", "allied"}));
    EXPECT_EQ(preview.err, error + hint);
    EXPECT_EQ(preview.status, 1);
  }
}

// A failure names the file as the system writes it, with the usual cure:
// never "<work>\..\objects_dp\bunker.dp".
TEST(CliPathsTest, FailuresNameFilesInTheSystemsFormWithTheirCure) {
  // Printed after the system's reason whenever a folder stands where a file is expected.
  const std::string folderCure =
      "A folder stands where the file should be: move or rename that folder";
  struct Case {
    const char* name;
    // Returns a lock to hold while the command runs, if any.
    std::function<Lock(const InstallFixture&)> prepare;
    std::vector<std::string> command;
    // The error expected on standard error, with markers for the game and work folders that the
    // loop replaces.
    std::string err;  // {G}: the game folder, {W}: the work folder
    int status;
  };
  // Replaces the file at `relative` with an empty folder of the same name.
  const auto folderAt = [](const InstallFixture& install,
                           const std::string& relative) {
    install.Remove(relative);
    fs::create_directories(install.game() / relative);
  };
  const Case cases[] = {
      {"a folder in place of a live profile",
       [&](const InstallFixture& install) {
         BackedUp(install);
         folderAt(install, "objects_dp/bunker.dp");
         return Lock();
       },
       {"swap", "axis"},
       "Error: Could not write {G}/objects_dp/bunker.dp\nIs a directory\n" +
           folderCure + "\nError: Error swapping to friendly Axis DP's.\n",
       1},
      {"a folder in place of a ship profile",
       [&](const InstallFixture& install) {
         BackedUp(install);
         folderAt(install, "ships/yamato/yamato.dp");
         return Lock();
       },
       {"restore"},
       "Error: Could not write {G}/ships/yamato/yamato.dp\nIs a directory\n" +
           folderCure + "\nError: Error restoring original DP's.\n",
       1},
      {"a folder in place of the id list",
       [&](const InstallFixture& install) {
         BackedUp(install);
         folderAt(install, "tolvex/idlist.txt");
         return Lock();
       },
       {"swap", "axis"},
       "Error: Could not read {W}/idlist.txt\nIs a directory\n" + folderCure +
           "\nError: Error swapping to friendly Axis DP's.\n",
       1},
      {"a locked live profile",
       [](const InstallFixture& install) {
         BackedUp(install);
         return LockProfile(install, "objects_dp/bunker.dp");
       },
       {"swap", "axis"},
       "Error: Could not write {G}/objects_dp/bunker.dp\n{LOCKED}\n"
       "Error: Error swapping to friendly Axis DP's.\n",
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    InstallFixture install;
    WriteSidesInstall(install);
    const Lock lock = c.prepare(install);
    // A lock the system would not take leaves nothing to test, so the case is skipped with a note.
    if (lock && !lock->locked()) {
      std::printf("skipped \"%s\": this system cannot lock a file\n", c.name);
      continue;
    }
    CliResult result = RunCli(Args(install, c.command));
    std::string err = c.err;
    // Each marker is replaced once, by the folder in canonical form.
    for (auto [mark, path] :
         {std::pair<std::string, std::string>{"{G}", ShownGame(install)},
          {"{W}", ShownWork(install)}})
      if (auto at = err.find(mark); at != std::string::npos)
        err.replace(at, mark.size(), path);
    // The reason and the cure depend on who runs the tests. Root gets the immutable-flag text, and
    // any other user gets the permission text, matching how LockProfile locks for each.
    if (auto at = err.find("{LOCKED}"); at != std::string::npos)
      err.replace(at, 8,
                  ::geteuid() == 0
                      ? "Operation not permitted\nThe file may be immutable "
                        "(lsattr shows an i): clear that with chattr -i, as "
                        "root"
                      : "Permission denied\nMake the file and its folder "
                        "writable for your user (chmod u+w), or run tolvex as "
                        "the user who owns the game");
    EXPECT_EQ(result.err, err);
    EXPECT_EQ(result.status, c.status);
    // Paths in the errors use "/" only and never step back through "..".
    EXPECT_EQ(result.err.find('\\'), std::string::npos);
    EXPECT_EQ(result.err.find("/../"), std::string::npos);
  }
}

// ---- what swap and restore refuse or leave out ----------------------------

// Two profiles whose names differ only in letter case stop the backup, swap
// and restore before they write, naming both; status lists them.
TEST(CliRefusedTest, LetterCaseTwinsStopEveryRunAndStatusListsThem) {
  const std::string twins =
      "objects_dp holds both BUNKER.dp and bunker.dp, whose names differ "
      "only in letter case; the game uses one of them. Remove the one the "
      "game should not use, then try again. No profile was changed.";
  {
    InstallFixture install;
    WriteSidesInstall(install);
    // The twin is added before any backup, so the first backup meets it.
    install.Write("objects_dp/BUNKER.dp", InstallFixture::Profile(true, 2));
    const CliResult backup = RunCli(Args(install, {"backup"}));
    EXPECT_EQ(backup.status, 1);
    // rfind with position 0 returning 0 means the error starts with the text.
    EXPECT_EQ(backup.err.rfind("Unable to complete backup: " + twins + "\n", 0),
              0u)
        << backup.err;
    // A backup stopped by the twins leaves neither a backups folder nor a state file.
    EXPECT_FALSE(install.Exists("tolvex/backups"));
    EXPECT_FALSE(install.Exists("tolvex/tolvex.ini"));
  }
  InstallFixture install;
  WriteSidesInstall(install);
  BackedUp(install);
  // This time the twin is added after a good backup, so the swap and restore are the ones to meet
  // it.
  install.Write("objects_dp/BUNKER.dp", InstallFixture::Profile(true, 2));
  // Taken with the twin in place, so refusals must leave even that file alone.
  const auto before = Snapshot(install.game());
  const struct {
    std::vector<std::string> command;
    const char* failed;
  } runs[] = {{{"swap", "axis"}, "Error swapping to friendly Axis DP's."},
              {{"restore"}, "Error restoring original DP's."}};
  for (const auto& run : runs) {
    const CliResult result = RunCli(Args(install, run.command));
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, "");
    // Each run prints the twins error, then its own closing error, and writes nothing.
    EXPECT_EQ(result.err,
              "Error: " + twins + "\nError: " + std::string(run.failed) + "\n");
    EXPECT_EQ(Snapshot(install.game()), before);
  }
  const CliResult status = RunCli(Args(install, {"status"}));
  // Status names the pair as folder, then first name "and" second name.
  EXPECT_NE(status.out.find("Names differing only in letter case: 1\n"
                            "  objects_dp/BUNKER.dp and bunker.dp\n"),
            std::string::npos)
      << status.out;
  const JsonValue report = JsonOf(RunCli(Args(install, {"--json", "status"})));
  EXPECT_EQ(report["case_twins"].Strings(),
            std::vector<std::string>{"objects_dp/BUNKER.dp and bunker.dp"});
}

// A damaged backup copy stops the swap, naming it, with the command that
// cures it; status counts and lists it.
TEST(CliRefusedTest, ADamagedBackupCopyStopsTheSwapAndStatusListsIt) {
  InstallFixture install;
  WriteSidesInstall(install);
  BackedUp(install);
  // An empty file in place of hut's backup copy; the swap treats it as damaged.
  install.Write("tolvex/backups/objects_dp/hut.dp", "");
  const auto before = Snapshot(install.game());
  const CliResult swap = RunCli(Args(install, {"swap", "axis"}));
  EXPECT_EQ(swap.status, 1);
  // The swap stops before changing any profile, names the damaged copy under the work folder, and
  // points to Re-backup.
  EXPECT_EQ(swap.err,
            "Error: Backup copy " + ShownWork(install) +
                "/backups/objects_dp/hut.dp is damaged (empty): no profile "
                "was changed. objects_dp\\hut.dp still has its guns: press "
                "Re-backup to back it up afresh.\n"
                "Hint: Re-backup is tolvex-cli rebackup. tolvex-cli status "
                "lists every damaged backup copy.\n"
                "Error: Error swapping to friendly Axis DP's.\n");
  EXPECT_EQ(Snapshot(install.game()), before);
  const CliResult status = RunCli(Args(install, {"status"}));
  // The damaged copy is listed relative to the work folder.
  EXPECT_NE(status.out.find("Damaged backup copies: 1\n"
                            "  backups/objects_dp/hut.dp\n"),
            std::string::npos)
      << status.out;
  const JsonValue report = JsonOf(RunCli(Args(install, {"--json", "status"})));
  EXPECT_EQ(report["damaged_copies"].Strings(),
            std::vector<std::string>{"backups/objects_dp/hut.dp"});
  // The live profile has its guns: a re-backup takes it in.
  ASSERT_EQ(RunCli(Args(install, {"rebackup"})).status, 0);
  // After the re-backup the backup copy is whole again, so the same swap succeeds.
  EXPECT_EQ(RunCli(Args(install, {"swap", "axis"})).status, 0);
}

// After `rm -r ships/fletcher`, swap and restore leave the ship out with
// one notice, create nothing in its place, and status lists it without a
// mismatch; re-backup forgets it, and the notices stop.
TEST(CliRefusedTest, AShipFolderRemovedAfterTheBackupIsLeftOutUntilReBackup) {
  InstallFixture install;
  WriteSidesInstall(install);
  BackedUp(install);
  // The ship folder is removed after the backup, so the backup still holds its profile.
  fs::remove_all(install.game() / "ships" / "fletcher");
  const std::string leftOut = Printed(
      "Ship folder(s) gone from the game were left out: fletcher. Re-backup "
      "forgets them.");
  CliResult swap = RunCli(Args(install, {"swap", "axis"}));
  EXPECT_EQ(swap.status, 0) << swap.err;
  // The swap succeeds and adds one notice naming the ship it left out.
  EXPECT_EQ(swap.out, kAxisSwapped + leftOut);
  // The swap must not recreate the folder from the backup.
  EXPECT_FALSE(install.Exists("ships/fletcher"));

  const CliResult status = RunCli(Args(install, {"status"}));
  EXPECT_NE(status.out.find("Ship folders gone from the game: 1\n"
                            "  fletcher\n"),
            std::string::npos)
      << status.out;
  // A removed ship folder is not counted as a disagreement with the state file.
  EXPECT_EQ(status.out.find("Mismatch"), std::string::npos) << status.out;
  const JsonValue report = JsonOf(RunCli(Args(install, {"--json", "status"})));
  EXPECT_EQ(report["left_out_ships"].Strings(),
            std::vector<std::string>{"fletcher"});

  CliResult restore = RunCli(Args(install, {"restore"}));
  EXPECT_EQ(restore.status, 0) << restore.err;
  // Restore leaves the ship out with the same notice, and recreates nothing either.
  EXPECT_EQ(restore.out, Printed(testing_support::shown::kRestored) + leftOut);
  EXPECT_FALSE(install.Exists("ships/fletcher"));

  CliResult rebackup = RunCli(Args(install, {"rebackup"}));
  EXPECT_EQ(rebackup.status, 0) << rebackup.err;
  // Re-backup reports that it forgot the ship and drops its backup copy.
  EXPECT_EQ(rebackup.out,
            Printed(testing_support::shown::kReBackedUp) +
                Printed("Ship folder(s) gone from the game were forgotten: "
                        "fletcher."));
  EXPECT_FALSE(install.Exists("tolvex/backups/ships/fletcher/fletcher.dp"));
  swap = RunCli(Args(install, {"swap", "axis"}));
  EXPECT_EQ(swap.status, 0) << swap.err;
  // Once the ship is forgotten, the swap prints its notice alone.
  EXPECT_EQ(swap.out, kAxisSwapped);
  const CliResult after = RunCli(Args(install, {"status"}));
  // Status no longer names any ship folder gone from the game.
  EXPECT_EQ(after.out.find("gone from the game"), std::string::npos)
      << after.out;
  EXPECT_FALSE(install.Exists("ships/fletcher"));
}

}  // namespace
