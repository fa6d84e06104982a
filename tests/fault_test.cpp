// Every failure the disk can report, in the backup, the swap, the restore and
// the re-backup, and what the operating system really does to a game folder:
// each ends the operation with one failure naming the file and the reason,
// returned for the caller to show, nothing is announced as done, and no game
// file is damaged.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "install/install.h"
#include "install/layout.h"
#include "platform/status.h"
#include "profiles/backup.h"
#include "profiles/swap.h"
#include "support/disk_calls.h"
#include "support/fault_disk.h"
#include "support/game_files.h"
#include "support/install_fixture.h"
#include "support/locked_file.h"
#include "support/operations.h"

namespace {
namespace fs = std::filesystem;
using testing_support::DiskOp;
using testing_support::FaultDisk;
using testing_support::InstallFixture;
using testing_support::kInjectedFault;
using testing_support::Operation;
using testing_support::OpName;
using testing_support::RunOperation;

std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(c));
  return s;
}

std::string BaseName(const std::string& path) {
  return path.substr(path.find_last_of("\\/") + 1);
}

// A CFS2 install whose every processing list has a first, a middle and a
// last entry: three object profiles with guns (sides 2, 1, 2) and one
// without, three ships with one gun-carrying profile each, a companion .cdp
// beside every profile that carries guns, and a mission that leaves every
// side to the profiles and names one type only through the id list.
void WriteInstall(const InstallFixture& install) {
  const int sides[] = {2, 1, 2};
  for (int i = 0; i < 3; ++i) {
    std::string object = std::string(1, static_cast<char>('a' + i));
    install.Write("objects_dp/" + object + ".dp",
                  InstallFixture::Profile(true, sides[i]));
    install.Write("objects_dp/" + object + ".cdp", "companion");
    std::string ship = "s" + std::to_string(i + 1);
    install.Write("ships/" + ship + "/ship.cfg",
                  InstallFixture::ShipConfig({ship}));
    install.Write("ships/" + ship + "/" + ship + ".dp",
                  InstallFixture::Profile(true, sides[i]));
    install.Write("ships/" + ship + "/" + ship + ".cdp", "companion");
  }
  install.Write("objects_dp/n.dp", InstallFixture::Profile(false));
  install.Write("multiplayer.mis",
                "[unit_type.0]\ntype_id=1\nname=a\n"
                "[unit_type.1]\ntype_id=2\nname=b\n"
                "[unit_type.2]\ntype_id=3\nname=c\n"
                "[unit_type.3]\ntype_id=4\nname=s\n"
                "[unit.0]\ntype_id=7\n");
  install.Write("tolvex/idlist.txt", "[CFS2]\n7=zz\n");
}

// Every file and folder of the game folder, by "/"-separated path.
std::map<std::string, std::string> Snapshot(const InstallFixture& install) {
  return testing_support::Snapshot(install.game(),
                                   testing_support::FolderEntries::kListed);
}

std::string Stripped(const std::string& profile) {
  return testing_support::StrippedProfile(profile);
}

// Every live profile is its original or the original stripped, every other
// game file its original (a companion .cdp may be gone), and nothing new
// lies in the game; the backup copies are as they were before the run, and
// a run that backs up adds only true copies of the originals. No temporary
// file stays anywhere. Paths under `vanished` were removed on purpose.
void ExpectNoDamage(const std::map<std::string, std::string>& original,
                    const std::map<std::string, std::string>& before,
                    const std::map<std::string, std::string>& now, bool backsUp,
                    const std::string& vanished = "\n") {
  const std::string backups = "tolvex/backups/";
  for (const auto& [name, bytes] : now) {
    EXPECT_EQ(BaseName(name).rfind("~tolvex-", 0), std::string::npos)
        << "temporary file left: " << name;
    if (name.rfind("tolvex/backups", 0) == 0 && name.back() == '/') {
      if (!backsUp && !before.count(name))
        ADD_FAILURE() << "new backup folder: " << name;
      continue;
    }
    if (name.rfind(backups, 0) == 0) {
      auto it = before.find(name);
      auto origin = original.find(name.substr(backups.size()));
      if (it != before.end()
              ? bytes != it->second
              : !backsUp || origin == original.end() || bytes != origin->second)
        ADD_FAILURE() << "backup copy damaged or new: " << name;
      continue;
    }
    if (name.rfind("tolvex/", 0) == 0) continue;
    auto it = original.find(name);
    if (it == original.end())
      ADD_FAILURE() << "new file in the game: " << name;
    else if (bytes != it->second && bytes != Stripped(it->second))
      ADD_FAILURE() << "damaged: " << name;
  }
  auto expectKept = [&](const std::map<std::string, std::string>& files,
                        bool backupTree) {
    for (const auto& [name, bytes] : files)
      if ((name.rfind(backups, 0) == 0) == backupTree &&
          (backupTree || name.rfind("tolvex/", 0) != 0) && !now.count(name) &&
          !name.ends_with(".cdp") && name.rfind(vanished, 0) != 0)
        ADD_FAILURE() << "gone: " << name;
  };
  expectKept(original, false);
  expectKept(before, true);
}

// ---- The seam's faults, at the first, a middle and the last call ----------

const char* Name(Operation operation) {
  switch (operation) {
    case Operation::kBackup:
      return "backup";
    case Operation::kSwap:
      return "swap";
    case Operation::kRestore:
      return "restore";
    case Operation::kReBackup:
      return "re-backup";
  }
  return "?";
}

// The install as the operation finds it: fresh for a backup; backed up and
// swapped to the Allied side for the others, so that every profile is
// rewritten and every companion deleted again.
std::map<std::string, std::string> Prepare(InstallFixture& install,
                                           Operation operation) {
  WriteInstall(install);
  auto original = Snapshot(install);
  if (operation == Operation::kBackup) return original;
  EXPECT_EQ(install.Backup(0), 0);
  EXPECT_EQ(install.Swap(AlliedFriendly), 0);
  EXPECT_TRUE(install.recorder.messages.empty())
      << testing::PrintToString(install.recorder.Lines());
  for (char object : {'a', 'b', 'c'})
    install.Write(std::string("objects_dp/") + object + ".cdp", "companion");
  for (const char* ship : {"s1", "s2", "s3"})
    install.Write(std::string("ships/") + ship + "/" + ship + ".cdp",
                  "companion");
  return original;
}

// Runs the operation as a front end would and expects it to fail: the one
// message the user reads comes back from it, and it shows nothing itself.
// The failure's text, or "" when it succeeded.
std::string FailureOf(InstallFixture& install, Operation operation) {
  const platform::Status status = RunOperation(install.install(), operation);
  EXPECT_FALSE(status.ok()) << "the " << Name(operation) << " succeeded";
  EXPECT_TRUE(install.recorder.messages.empty())
      << testing::PrintToString(install.recorder.Lines());
  return status.ok() ? std::string() : status.text();
}

// The paths the operation hands the disk for `op`, in order, on a run
// without faults.
std::vector<std::string> CallsOf(Operation operation, DiskOp op) {
  InstallFixture install;
  Prepare(install, operation);
  FaultDisk disk(install.systemDisk());
  install.UseDisk(disk);
  const platform::Status status = RunOperation(install.install(), operation);
  EXPECT_TRUE(status.ok()) << status.text();
  return testing_support::PathsOf(disk, op);
}

struct SeamFault {
  Operation operation;
  DiskOp op;
};

void PrintTo(const SeamFault& fault, std::ostream* out) {
  *out << Name(fault.operation) << " " << OpName(fault.op);
}

class SeamFaultTest : public testing::TestWithParam<SeamFault> {};

TEST_P(SeamFaultTest, EveryCallFailsCleanly) {
  const auto [operation, op] = GetParam();
  // The making or removal of the work folder's writing mark is no failure:
  // an operation goes on without a mark it cannot make, and a mark that
  // stays only makes the next start look for leftovers. These calls are
  // neither failed nor counted.
  auto examined = [](const std::string& path) {
    return !path.ends_with("~tolvex-w.tmp");
  };
  std::vector<std::string> calls = CallsOf(operation, op);
  std::erase_if(calls,
                [&](const std::string& path) { return !examined(path); });
  ASSERT_FALSE(calls.empty()) << "the install never leads to this call";

  // Every call in turn: the first, the last and everything between.
  for (std::size_t pick = 0; pick < calls.size(); ++pick) {
    SCOPED_TRACE(std::string(OpName(op)) + " fault at call " +
                 std::to_string(pick + 1) + " of " +
                 std::to_string(calls.size()) + ": " + calls[pick]);
    InstallFixture install;
    const auto original = Prepare(install, operation);
    const auto before = Snapshot(install);
    const int lastSave = install.LastSave();
    std::size_t seen = 0;
    FaultDisk disk(install.systemDisk());
    install.UseDisk(disk);
    disk.FailWhen(op, [&](const std::string& path) {
      return examined(path) && seen++ == pick;
    });
    const std::string message = FailureOf(install, operation);
    if (op == DiskOp::kMakeFolder) {
      // The backup's folder messages begin with the fixed texts that name
      // the folder the player should look at; but for the ship subfolder's,
      // the path and the system's reason follow.
      const std::string firstLine = message.substr(0, message.find('\n'));
      const std::set<std::string> folderMessages = {
          "Could not create BACKUP folder",
          "Could not create BACKUP\\OBJECTS_DP folder",
          "Could not create BACKUP\\SHIPS folder",
          "Error creating a backup ship subfolder"};
      bool known = false;
      for (const std::string& fixed : folderMessages)
        known = known || firstLine.starts_with(fixed);
      EXPECT_TRUE(known) << message;
      if (!message.starts_with("Error creating")) {
        EXPECT_NE(message.find(kInjectedFault), std::string::npos) << message;
      }
    } else {
      EXPECT_NE(Lower(message).find(Lower(BaseName(calls[pick]))),
                std::string::npos)
          << "the message does not name the file: " << message;
      EXPECT_NE(message.find(kInjectedFault), std::string::npos)
          << "the message does not give the reason: " << message;
    }

    ExpectNoDamage(
        original, before, Snapshot(install),
        operation == Operation::kBackup || operation == Operation::kReBackup);
    switch (operation) {
      case Operation::kBackup:
        EXPECT_FALSE(install.Exists("tolvex/tolvex.ini"));
        break;
      case Operation::kSwap:
      case Operation::kRestore:
        EXPECT_EQ(install.LastSave(), lastSave);
        break;
      case Operation::kReBackup:
        // Failed in the restore (state file kept as it was), in forgetting
        // the backup (kept as the restore left it) or in the backup (none).
        if (install.Exists("tolvex/tolvex.ini")) {
          const bool forgetting = message.starts_with("Could not delete") &&
                                  message.find(kStateFile) != std::string::npos;
          EXPECT_EQ(install.LastSave(), forgetting ? Restore : lastSave);
        }
        break;
    }
  }
}

// Each operation with every call it makes: the backup copies and creates
// folders but deletes nothing; swap and restore rewrite and delete but never
// copy or create; a re-backup does all of it.
std::vector<SeamFault> AllSeamFaults() {
  std::vector<SeamFault> all;
  for (DiskOp op :
       {DiskOp::kRead, DiskOp::kCopy, DiskOp::kReplace, DiskOp::kMakeFolder})
    all.push_back({Operation::kBackup, op});
  for (Operation operation : {Operation::kSwap, Operation::kRestore})
    for (DiskOp op : {DiskOp::kRead, DiskOp::kReplace, DiskOp::kRemove})
      all.push_back({operation, op});
  for (DiskOp op : {DiskOp::kRead, DiskOp::kCopy, DiskOp::kReplace,
                    DiskOp::kRemove, DiskOp::kMakeFolder})
    all.push_back({Operation::kReBackup, op});
  return all;
}

INSTANTIATE_TEST_SUITE_P(EveryOperationAndFault, SeamFaultTest,
                         testing::ValuesIn(AllSeamFaults()),
                         [](const testing::TestParamInfo<SeamFault>& info) {
                           std::string name =
                               std::string(Name(info.param.operation)) + "_" +
                               OpName(info.param.op);
                           std::replace(name.begin(), name.end(), '-', '_');
                           return name;
                         });

// ---- What the operating system does ---------------------------------------

struct OsCondition {
  const char* name;
  Operation operation;
  // Done to the prepared install before the run; may put a rule on the
  // install's disk, the fault wrapper, that changes the install between
  // steps.
  std::function<void(InstallFixture&, FaultDisk&)> arrange;
  const char* namedFile;        // part of the message: the file concerned
  const char* reason;           // part of the message: why
  const char* vanished = "\n";  // removed on purpose, under the game folder
};

void PrintTo(const OsCondition& condition, std::ostream* out) {
  *out << condition.name;
}

class OsConditionTest : public testing::TestWithParam<OsCondition> {};

TEST_P(OsConditionTest, FailsNamingTheFileAndWhy) {
  const OsCondition& c = GetParam();
  InstallFixture install;
  const auto prepared = Prepare(install, c.operation);
  FaultDisk disk(install.systemDisk());
  install.UseDisk(disk);
  c.arrange(install, disk);
  const auto before = Snapshot(install);
  // What the condition put in the game is part of the original install;
  // profiles the preparing swap stripped still count by their original.
  std::map<std::string, std::string> original;
  for (const auto& [name, bytes] : before) {
    if (name.rfind("tolvex/", 0) == 0) continue;
    auto it = prepared.find(name);
    original[name] = it != prepared.end() && bytes == Stripped(it->second)
                         ? it->second
                         : bytes;
  }
  const int lastSave = install.LastSave();
  const std::string message = FailureOf(install, c.operation);
  EXPECT_NE(message.find(c.namedFile), std::string::npos) << message;
  EXPECT_NE(message.find(c.reason), std::string::npos) << message;
  ExpectNoDamage(
      original, before, Snapshot(install),
      c.operation == Operation::kBackup || c.operation == Operation::kReBackup,
      c.vanished);
  if (c.operation != Operation::kBackup &&
      install.Exists("tolvex/tolvex.ini")) {
    EXPECT_EQ(install.LastSave(), lastSave);
  }
}

void MakeFolder(const InstallFixture& install, const std::string& relative) {
  install.Remove(relative);
  fs::create_directories(install.game() / relative);
}

// Deletes `folder` (relative to the game) the first time the disk is asked
// to do `op` on a path ending in `trigger`, just before it does it. The rule
// fails no call: it only acts as the call comes.
void VanishOn(const InstallFixture& install, FaultDisk& disk, DiskOp op,
              std::string trigger, std::string folder) {
  fs::path target = install.game() / folder;
  disk.FailWhen(op, [=](const std::string& path) {
    if (testing_support::PathEndsWith(path, trigger)) fs::remove_all(target);
    return false;
  });
}

const OsCondition kOsConditions[] = {
    {"ShipConfigIsAFolder", Operation::kBackup,
     [](InstallFixture& i, FaultDisk&) { MakeFolder(i, "ships/s2/ship.cfg"); },
     "ship.cfg", "Is a directory"},
    {"StateFileIsAFolder", Operation::kBackup,
     [](InstallFixture& i, FaultDisk&) { MakeFolder(i, "tolvex/tolvex.ini"); },
     "tolvex.ini", "Is a directory"},
    {"LiveProfileIsAFolder", Operation::kSwap,
     [](InstallFixture& i, FaultDisk&) { MakeFolder(i, "objects_dp/b.dp"); },
     "b.dp", "Is a directory"},
    // A folder is no profile (non_file_entries_test.cpp): the ship folder
    // is left without one.
    {"BackupCopyIsAFolder", Operation::kRestore,
     [](InstallFixture& i, FaultDisk&) {
       MakeFolder(i, "tolvex/backups/ships/s2/s2.dp");
     },
     "ships\\s2 folder", "Missing backup DP"},
    {"CompanionIsAFolder", Operation::kSwap,
     [](InstallFixture& i, FaultDisk&) { MakeFolder(i, "objects_dp/c.cdp"); },
     "c.cdp", "Permission denied"},
    {"BackupFolderIsAFile", Operation::kBackup,
     [](InstallFixture& i, FaultDisk&) {
       i.WriteRaw("tolvex/backups", "file");
     },
     "Could not create BACKUP\\OBJECTS_DP folder", "OBJECTS_DP"},
    {"BackupShipFolderIsAFile", Operation::kBackup,
     [](InstallFixture& i, FaultDisk&) {
       i.WriteRaw("tolvex/backups/ships/s2", "file");
     },
     "s2.dp", "Not a directory"},
    {"LiveShipFolderIsAFile", Operation::kSwap,
     [](InstallFixture& i, FaultDisk&) {
       i.Remove("ships/s3");
       i.WriteRaw("ships/s3", "file");
     },
     "s3.dp", "Not a directory"},
    {"BackupFolderVanishesDuringTheBackup", Operation::kBackup,
     [](InstallFixture& i, FaultDisk& disk) {
       VanishOn(i, disk, DiskOp::kCopy, "a.dp", "tolvex/backups/objects_dp");
     },
     "a.dp", "No such file or directory", "tolvex/backups/objects_dp/"},
    {"GameFolderVanishesDuringTheSwap", Operation::kSwap,
     [](InstallFixture& i, FaultDisk& disk) {
       VanishOn(i, disk, DiskOp::kReplace, "a.dp", "ships/s2");
     },
     "s2.dp", "No such file or directory", "ships/s2/"},
    {"BackupFolderVanishesDuringTheRestore", Operation::kRestore,
     [](InstallFixture& i, FaultDisk& disk) {
       VanishOn(i, disk, DiskOp::kReplace, "b.dp", "tolvex/backups/objects_dp");
     },
     "c.dp", "No such file or directory", "tolvex/backups/objects_dp/"},
    {"BackupShipFolderVanishesDuringTheReBackup", Operation::kReBackup,
     [](InstallFixture& i, FaultDisk& disk) {
       VanishOn(i, disk, DiskOp::kReplace, "s1.dp", "tolvex/backups/ships/s2");
     },
     "s2", "Missing backup DP", "tolvex/backups/ships/s2/"},
    {"ShipConfigIsASymbolicLinkLoop", Operation::kBackup,
     [](InstallFixture& i, FaultDisk&) {
       i.Remove("ships/s2/ship.cfg");
       fs::create_symlink("ship.cfg", i.game() / "ships/s2/ship.cfg");
     },
     "ship.cfg", "Too many levels of symbolic links"},
    {"ObjectNameTooLongForTheBackup", Operation::kBackup,
     [](InstallFixture& i, FaultDisk&) {
       // Fits "..\objects_dp", not the longer "backups\objects_dp".
       std::size_t room = kMaxPath - 1 - i.WorkDir().size() -
                          std::strlen("\\..\\objects_dp\\");
       i.Write("objects_dp/" + std::string(room - 3, 'x') + ".dp",
               InstallFixture::Profile(true, 1));
     },
     "xxxxxxxx.dp", "Path too long"},
    {"ShipNameTooLong", Operation::kBackup,
     [](InstallFixture& i, FaultDisk&) {
       std::string ship(kMaxPath - i.WorkDir().size(), 'y');
       i.Write("ships/" + ship + "/ship.cfg",
               InstallFixture::ShipConfig({"z"}));
     },
     "yyyyyyyy", "Path too long"},
};

INSTANTIATE_TEST_SUITE_P(RealConditions, OsConditionTest,
                         testing::ValuesIn(kOsConditions),
                         [](const testing::TestParamInfo<OsCondition>& info) {
                           return std::string(info.param.name);
                         });

// Write permission is what the operating system checks; root has it
// everywhere, so these cases can only be seen as another user.
bool RunningAsRoot() { return ::geteuid() == 0; }

TEST(ReadOnlyFileTest, ReadOnlyStateFileFailsTheSwap) {
  if (RunningAsRoot()) GTEST_SKIP() << "root may write read-only files";
  InstallFixture install;
  const auto original = Prepare(install, Operation::kSwap);
  const auto before = Snapshot(install);
  ASSERT_EQ(::chmod((install.work() / kStateFile).c_str(), 0444), 0);
  EXPECT_EQ(install.Swap(AxisFriendly), 1);
  const auto& recorder = install.recorder;
  ASSERT_EQ(recorder.messages.size(), 1u);
  EXPECT_NE(recorder.messages[0].text.find("tolvex.ini"), std::string::npos);
  EXPECT_NE(recorder.messages[0].text.find("Permission denied"),
            std::string::npos);
  EXPECT_EQ(install.LastSave(), AlliedFriendly);
  ExpectNoDamage(original, before, Snapshot(install), false);
}

TEST(ReadOnlyFileTest, ReadOnlyLiveProfileFailsTheSwapAndStaysAsItWas) {
  if (RunningAsRoot()) GTEST_SKIP() << "root may write read-only files";
  InstallFixture install;
  Prepare(install, Operation::kSwap);
  const std::string profile = install.Read("objects_dp/b.dp");
  ASSERT_EQ(::chmod((install.game() / "objects_dp/b.dp").c_str(), 0444), 0);
  EXPECT_EQ(install.Swap(Restore), 1);
  const auto& recorder = install.recorder;
  ASSERT_EQ(recorder.messages.size(), 1u);
  EXPECT_NE(recorder.messages[0].text.find("b.dp"), std::string::npos);
  EXPECT_NE(recorder.messages[0].text.find("Permission denied"),
            std::string::npos);
  EXPECT_EQ(install.Read("objects_dp/b.dp"), profile);
}

// A run that cannot finish changes nothing where that can be known before
// its first rename: a target that cannot be replaced (immutable for root,
// read-only for anyone else, a folder in its place) or a kept copy's folder
// that takes no file. The run fails naming the file and why, and every
// file of the game and the work folder is as it was, no temporary left (a
// companion ".cdp" may be gone: the swap removes it at once, and the game
// makes it again).
TEST(UnreplaceableTargetTest, TheRunStopsBeforeItChangesAnything) {
  struct Case {
    const char* name;
    Operation operation;
    const char* target;  // relative to the game folder
    bool folder;         // a folder in its place, else the file locked
    bool rootOnly;       // a locked folder: immutable, so root alone
  };
  const Case cases[] = {
      {"folder in place of a live profile", Operation::kSwap, "objects_dp/b.dp",
       true, false},
      {"folder in place of a ship profile", Operation::kRestore,
       "ships/s3/s3.dp", true, false},
      {"locked live profile, last of the objects", Operation::kSwap,
       "objects_dp/c.dp", false, false},
      {"locked ship profile, last of all", Operation::kRestore,
       "ships/s3/s3.dp", false, false},
      {"locked state file", Operation::kSwap, "tolvex/tolvex.ini", false,
       false},
      {"locked folder of a kept copy", Operation::kSwap,
       "tolvex/changed/objects_dp", false, true},
      {"locked changed folder, the kept copy's folder to make",
       Operation::kSwap, "tolvex/changed", false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.rootOnly && !RunningAsRoot()) {
      std::printf("skipped \"%s\": only root can lock a folder\n", c.name);
      continue;
    }
    InstallFixture install;
    Prepare(install, c.operation);
    if (c.rootOnly) {
      // A live profile changed since the backup is kept in that folder.
      fs::create_directories(install.game() / c.target);
      install.Write("objects_dp/a.dp",
                    install.Read("objects_dp/a.dp") + "; edited\n");
    }
    std::unique_ptr<testing_support::LockedFile> lock;
    if (c.folder) {
      install.Remove(c.target);
      fs::create_directories(install.game() / c.target);
    } else {
      lock = std::make_unique<testing_support::LockedFile>(install.game() /
                                                           c.target);
      if (!lock->locked()) {
        std::printf("skipped \"%s\": this system cannot lock a file\n", c.name);
        continue;
      }
    }
    auto before = Snapshot(install);
    const std::string failure = FailureOf(install, c.operation);
    EXPECT_NE(failure.find(fs::path(c.target).filename().string()),
              std::string::npos)
        << failure;
    EXPECT_NE(failure.find(c.folder ? "Is a directory" : lock->reason()),
              std::string::npos)
        << failure;
    auto after = Snapshot(install);
    std::erase_if(before, [](const auto& entry) {
      return entry.first.ends_with(".cdp");
    });
    std::erase_if(
        after, [](const auto& entry) { return entry.first.ends_with(".cdp"); });
    EXPECT_EQ(after, before);
  }
}

// A ship folder that is a symbolic link loop is no ship: like a folder
// without "ship.cfg" it adds nothing, and the run neither hangs nor fails
// for it.
TEST(SymbolicLinkLoopTest, ShipFolderLoopsAddNothing) {
  InstallFixture install;
  WriteInstall(install);
  fs::create_symlink("loop", install.game() / "ships/loop");
  fs::create_symlink(".", install.game() / "ships/self");
  fs::create_symlink("../ships", install.game() / "ships/up");
  EXPECT_EQ(install.Backup(0), 0);
  EXPECT_EQ(install.Swap(AxisFriendly), 0);
  EXPECT_EQ(install.Swap(Restore), 0);
  EXPECT_TRUE(install.recorder.messages.empty())
      << testing::PrintToString(install.recorder.Lines());
  std::vector<std::string> ships;
  for (const auto& e : fs::directory_iterator(install.work() / "backups/ships"))
    ships.push_back(e.path().filename().string());
  std::sort(ships.begin(), ships.end());
  EXPECT_EQ(ships, (std::vector<std::string>{"s1", "s2", "s3"}));
}

TEST(SymbolicLinkLoopTest, OnlyLoopsInTheShipsFolderMeansNoShips) {
  InstallFixture install;
  install.Write("objects_dp/a.dp", InstallFixture::Profile(true, 1));
  fs::create_directories(install.game() / "ships");
  fs::create_symlink("loop", install.game() / "ships/loop");
  EXPECT_EQ(install.Backup(0), 1);
  EXPECT_EQ(install.recorder.Lines(),
            std::vector<std::string>{
                "Unable to complete backup: Could not locate any original "
                "ships"});
}

}  // namespace
