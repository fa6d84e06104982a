// tolvex-cli on installs a player has been at: folders named like profiles,
// profiles changed by a mod since the backup, a state file that will not go,
// profiles already stripped when the backup is made. Each through the built
// program, with its messages, streams and exit status.
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "cli_process.h"
#include "support/install_fixture.h"
#include "support/shown_texts.h"
#include "support/small_installs.h"

namespace {
using testing_support::WriteKageroInstall;
namespace fs = std::filesystem;
using cli_test::CliResult;
using cli_test::RunCli;
using testing_support::InstallFixture;

CliResult RunIn(const InstallFixture& install,
                std::vector<std::string> command) {
  command.insert(command.begin(), {"-C", install.work().string()});
  return RunCli(command);
}

// A notice as tolvex-cli prints it.
std::string Printed(const std::string& notice) {
  return testing_support::shown::Fyi(notice) + "\n";
}

const std::string kBackedUp = Printed(testing_support::shown::kBackedUp);
const std::string kAxisSwapped = Printed(testing_support::shown::kAxisSwapped);
const std::string kRestored = Printed(testing_support::shown::kRestored);
const std::string kReBackedUp = Printed(testing_support::shown::kReBackedUp);
std::string KeptBackupCopies(int count) {
  return Printed(testing_support::shown::KeptBackupCopies(count));
}

// ---- Folders and devices named like profiles ------------------------------

TEST(CliNonFileTest, FoldersNamedLikeProfilesChangeNothing) {
  InstallFixture install;
  WriteKageroInstall(install);
  fs::create_directories(install.game() / "objects_dp/folder.dp");
  CliResult backup = RunIn(install, {"backup"});
  EXPECT_EQ(backup.out, kBackedUp);
  EXPECT_EQ(backup.err, "");
  EXPECT_EQ(backup.status, 0);
  EXPECT_FALSE(install.Exists("tolvex/backups/objects_dp/folder.dp"));

  // What the commands that only look say without them is what they say
  // with them.
  const CliResult preview = RunIn(install, {"preview", "axis"});
  const CliResult status = RunIn(install, {"status"});
  ASSERT_EQ(preview.status, 0) << preview.err;
  ASSERT_EQ(status.status, 0) << status.err;
  for (const char* folder : {"tolvex/backups/objects_dp/folder.dp",
                             "tolvex/backups/ships/kagero/folder.dp"})
    fs::create_directories(install.game() / folder);
  for (const char* look : {"preview", "status"}) {
    SCOPED_TRACE(look);
    std::vector<std::string> command{look};
    if (command[0] == "preview") command.push_back("axis");
    const CliResult result = RunIn(install, command);
    const CliResult& before = command[0] == "preview" ? preview : status;
    EXPECT_EQ(result.out, before.out);
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.status, 0);
  }

  for (const auto& [command, out] :
       std::vector<std::pair<std::vector<std::string>, std::string>>{
           {{"swap", "axis"}, kAxisSwapped}, {{"restore"}, kRestored}}) {
    CliResult result = RunIn(install, command);
    EXPECT_EQ(result.out, out);
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.status, 0);
  }
  EXPECT_EQ(install.Read("objects_dp/bunker.dp"),
            install.Read("tolvex/backups/objects_dp/bunker.dp"));
  EXPECT_TRUE(fs::is_directory(install.game() / "objects_dp/folder.dp"));
  EXPECT_FALSE(install.Exists("ships/kagero/folder.dp"));
}

// ---- Profiles changed since the backup ----------------------------------

const std::string kKeptOne = Printed(testing_support::shown::KeptChanged(1));

TEST(CliChangedProfileTest, SwapKeepsItReBackupTakesItInRestorePutsItBack) {
  InstallFixture install;
  WriteKageroInstall(install);
  ASSERT_EQ(RunIn(install, {"backup"}).status, 0);
  const std::string original = install.Read("objects_dp/bunker.dp");
  // A mod updates the bunker after the backup.
  const std::string modded = original + "[smoke]\r\ncolour=2\r\n";
  install.WriteRaw("objects_dp/bunker.dp", modded);

  CliResult swap = RunIn(install, {"swap", "axis"});
  EXPECT_EQ(swap.out, kAxisSwapped + kKeptOne);
  EXPECT_EQ(swap.err, "");
  EXPECT_EQ(swap.status, 0);
  EXPECT_EQ(install.Read("tolvex/changed/objects_dp/bunker.dp"), modded);
  EXPECT_EQ(install.Read("tolvex/backups/objects_dp/bunker.dp"), original);
  EXPECT_NE(install.Read("objects_dp/bunker.dp"), original);

  // Installed again, and taken in; the copy it replaces is kept.
  install.WriteRaw("objects_dp/bunker.dp", modded);
  CliResult rebackup = RunIn(install, {"rebackup"});
  EXPECT_EQ(rebackup.out, kReBackedUp + KeptBackupCopies(1));
  EXPECT_EQ(rebackup.err, "");
  EXPECT_EQ(rebackup.status, 0);
  EXPECT_EQ(install.Read("tolvex/backups/objects_dp/bunker.dp"), modded);

  ASSERT_EQ(RunIn(install, {"swap", "axis"}).out, kAxisSwapped);
  CliResult restore = RunIn(install, {"restore"});
  EXPECT_EQ(restore.out, kRestored);
  EXPECT_EQ(restore.status, 0);
  EXPECT_EQ(install.Read("objects_dp/bunker.dp"), modded);
  // Kept once each, and never taken for a profile.
  EXPECT_EQ(cli_test::Snapshot(install.work() / "changed"),
            (cli_test::TreeSnapshot{{"objects_dp/", ""},
                                    {"objects_dp/bunker (2).dp", original},
                                    {"objects_dp/bunker.dp", modded}}));
}

// Re-backup at once after a mod: the originals it replaces in the backup
// are kept in the changed folder, under their path in the game folder, and
// status lists them; a second re-backup keeps nothing more.
TEST(CliChangedProfileTest, ReBackupKeepsEveryBackupCopyItReplaces) {
  InstallFixture install;
  WriteKageroInstall(install);
  ASSERT_EQ(RunIn(install, {"backup"}).status, 0);
  const std::string bunker = install.Read("objects_dp/bunker.dp");
  const std::string kagero = install.Read("ships/kagero/kagero.dp");
  install.WriteRaw("objects_dp/bunker.dp", bunker + "; broken mod\r\n");
  install.WriteRaw("ships/kagero/kagero.dp", kagero + "; broken mod\r\n");

  const CliResult rebackup = RunIn(install, {"rebackup"});
  EXPECT_EQ(rebackup.out, kReBackedUp + KeptBackupCopies(2));
  EXPECT_EQ(rebackup.err, "");
  EXPECT_EQ(rebackup.status, 0);
  EXPECT_EQ(install.Read("tolvex/backups/objects_dp/bunker.dp"),
            bunker + "; broken mod\r\n");
  EXPECT_EQ(install.Read("tolvex/backups/ships/kagero/kagero.dp"),
            kagero + "; broken mod\r\n");
  EXPECT_EQ(cli_test::Snapshot(install.work() / "changed"),
            (cli_test::TreeSnapshot{{"objects_dp/", ""},
                                    {"objects_dp/bunker.dp", bunker},
                                    {"ships/", ""},
                                    {"ships/kagero/", ""},
                                    {"ships/kagero/kagero.dp", kagero}}));

  const CliResult status = RunIn(install, {"status"});
  EXPECT_NE(status.out.find("Kept copies in the changed folder: 2\n"
                            "  changed/objects_dp/bunker.dp\n"
                            "  changed/ships/kagero/kagero.dp\n"),
            std::string::npos)
      << status.out;

  // The backup holds the mod now: nothing replaced, nothing kept.
  const CliResult again = RunIn(install, {"rebackup"});
  EXPECT_EQ(again.out, kReBackedUp);
  EXPECT_EQ(again.status, 0);
  EXPECT_EQ(cli_test::Snapshot(install.work() / "changed").size(), 5u);
}

// A re-backup done by mistake is undone in one step: the take-in makes the
// originals it kept the backup copies and the live profiles again, and
// keeps the broken mod in their place.
TEST(CliChangedProfileTest, TakeInUndoesAReBackupDoneByMistake) {
  InstallFixture install;
  WriteKageroInstall(install);
  ASSERT_EQ(RunIn(install, {"backup"}).status, 0);
  const std::string bunker = install.Read("objects_dp/bunker.dp");
  const std::string broken = bunker + "; broken mod\r\n";
  install.WriteRaw("objects_dp/bunker.dp", broken);
  ASSERT_EQ(RunIn(install, {"rebackup"}).status, 0);
  ASSERT_EQ(install.Read("tolvex/changed/objects_dp/bunker.dp"), bunker);

  const CliResult takein = RunIn(install, {"takein"});
  EXPECT_EQ(takein.out,
            "FYI: 1 kept profile(s) taken in: they are the originals now.\n" +
                KeptBackupCopies(1) +
                "Taken in: objects_dp/bunker.dp from "
                "changed/objects_dp/bunker.dp\n");
  EXPECT_EQ(takein.err, "");
  EXPECT_EQ(takein.status, 0);
  EXPECT_EQ(install.Read("objects_dp/bunker.dp"), bunker);
  EXPECT_EQ(install.Read("tolvex/backups/objects_dp/bunker.dp"), bunker);
  EXPECT_EQ(cli_test::Snapshot(install.work() / "changed" / "objects_dp"),
            (cli_test::TreeSnapshot{{"bunker (2).dp", broken}}));

  // Nothing kept: nothing taken in, nothing written.
  install.Remove("tolvex/changed");
  const CliResult none = RunIn(install, {"takein"});
  EXPECT_EQ(none.out,
            "FYI: No kept profile to take in: the changed folder holds none "
            "that the game or the backup lacks.\n");
  EXPECT_EQ(none.status, 0);
  EXPECT_EQ(install.Read("tolvex/backups/objects_dp/bunker.dp"), bunker);
}

// ---- Profiles stripped when the backup is made --------------------------

TEST(CliStrippedBackupTest, TheBackupNeverTakesAStrippedProfileForAnOriginal) {
  InstallFixture install;
  WriteKageroInstall(install);
  ASSERT_EQ(RunIn(install, {"swap", "axis"}).status, 0);
  const std::string original =
      install.Read("tolvex/backups/objects_dp/bunker.dp");
  ASSERT_NE(install.Read("objects_dp/bunker.dp"), original);

  // The state file goes while two profiles are stripped: the start backs up
  // again and keeps the copies it has.
  install.Remove("tolvex/tolvex.ini");
  CliResult restore = RunIn(install, {"restore"});
  EXPECT_EQ(restore.out, kBackedUp + kRestored);
  EXPECT_EQ(restore.err, "");
  EXPECT_EQ(restore.status, 0);
  EXPECT_EQ(install.Read("objects_dp/bunker.dp"), original);
  EXPECT_EQ(install.Read("ships/kagero/kagero.dp"), original);

  // Without the backup too there is nothing better: the user is told, and
  // which profiles to reinstall, by their path in the game folder.
  ASSERT_EQ(RunIn(install, {"swap", "axis"}).status, 0);
  install.Remove("tolvex/tolvex.ini");
  install.Remove("tolvex/backups");
  CliResult backup = RunIn(install, {"backup"});
  EXPECT_EQ(backup.out,
            kBackedUp + Printed(testing_support::shown::AlreadyStripped(2)) +
                "Already stripped: objects_dp/bunker.dp\n"
                "Already stripped: ships/kagero/kagero.dp\n");
  EXPECT_EQ(backup.err, "");
  EXPECT_EQ(backup.status, 0);
}

// ---- A state file that will not go ----------------------------------------

// Makes a folder refuse new entries and deletions while it lives: read-only
// for an ordinary user, immutable for root, whom permissions do not stop.
// Files in it can still be rewritten where they are.
class LockedFolder {
 public:
  explicit LockedFolder(const fs::path& folder) : folder_(folder) {
    if (::geteuid() != 0) {
      locked_ = ::chmod(folder.c_str(), 0555) == 0;
      return;
    }
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
    int flags = 0;
    if (fd >= 0 && ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
      flags |= FS_IMMUTABLE_FL;
      locked_ = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    if (fd >= 0) ::close(fd);
  }
  ~LockedFolder() {
    if (!locked_) return;
    if (::geteuid() != 0) {
      ::chmod(folder_.c_str(), 0755);
      return;
    }
    const int fd = ::open(folder_.c_str(), O_RDONLY | O_DIRECTORY);
    int flags = 0;
    if (fd >= 0 && ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
      flags &= ~FS_IMMUTABLE_FL;
      ::ioctl(fd, FS_IOC_SETFLAGS, &flags);
    }
    if (fd >= 0) ::close(fd);
  }
  LockedFolder(const LockedFolder&) = delete;
  LockedFolder& operator=(const LockedFolder&) = delete;

  bool locked() const { return locked_; }

 private:
  fs::path folder_;
  bool locked_ = false;
};

TEST(CliReBackupTest, AStateFileThatStaysFailsTheReBackupAndKeepsTheBackup) {
  InstallFixture install;
  WriteKageroInstall(install);
  ASSERT_EQ(RunIn(install, {"swap", "axis"}).status, 0);
  // Restored, the state file holds what the re-backup's restore writes, so
  // that only its deletion needs the locked folder.
  ASSERT_EQ(RunIn(install, {"restore"}).status, 0);
  install.Write("objects_dp/tank.dp", InstallFixture::Profile(true));
  const std::string state = install.Read("tolvex/tolvex.ini");
  CliResult result;
  {
    LockedFolder locked(install.work());
    if (!locked.locked())
      GTEST_SKIP() << "this file system cannot lock " << install.work();
    result = RunIn(install, {"rebackup"});
  }
  EXPECT_EQ(result.out, "");
  // The reason, and its usual cure, as the system gives them.
  const std::string denied =
      ::geteuid() == 0
          ? "Operation not permitted\nThe file may be immutable (lsattr shows "
            "an i): clear that with chattr -i, as root"
          : "Permission denied\nMake the file and its folder writable for your "
            "user (chmod u+w), or run tolvex as the user who owns the game";
  EXPECT_EQ(result.err, "Error: Could not delete " +
                            (install.work() / "tolvex.ini").string() + "\n" +
                            denied + "\nError: Error backing up DP's\n");
  EXPECT_EQ(result.status, 1);
  EXPECT_FALSE(install.Exists("tolvex/backups/objects_dp/tank.dp"));
  EXPECT_EQ(install.Read("tolvex/tolvex.ini"), state);

  // The old backup goes on working.
  CliResult swap = RunIn(install, {"swap", "axis"});
  EXPECT_EQ(swap.out, kAxisSwapped);
  EXPECT_EQ(swap.status, 0);
}

}  // namespace
