// Power cuts during a backup, a swap, a restore and a re-backup, on the
// in-memory disk: after every step of each run, the disk as a power cut would
// leave it, for three ways a cut can go (everything since the last barrier
// lost; every change of names kept but no byte that was not flushed; the
// last rename alone kept, as a file system that does not keep renames in
// order may). On
// each: every live profile is its backup, its stripped backup or what it was
// before the run; a state file, which tells the program that a backup
// exists, has every backup copy whole; and the next start sweeps what the
// run left. The same runs on a disk that flushes nothing, as the backends
// wrote before, must be found damaged: the check can fail.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "app/profile_tool.h"
#include "install/layout.h"
#include "install/messages.h"
#include "platform/disk.h"
#include "support/game_files.h"
#include "support/install_fixture.h"
#include "support/memory_disk.h"

namespace {

using testing_support::InstallFixture;
using testing_support::MemoryDisk;
using PowerCut = MemoryDisk::PowerCut;

constexpr const char* kGame = "C:\\Games\\CFS2";
constexpr const char* kWork = "C:\\Games\\CFS2\\tolvex";

// Messages nobody reads: the runs here are judged by the disk.
class Silent final : public Messages {
 public:
  void Show(const Message&) override {}
};

std::string InGame(const std::string& relative) {
  return std::string(kGame) + "\\" + relative;
}

// The gun-carrying profiles (backed up, put back by every swap) with their
// sides, and one without guns, which no run writes.
const std::map<std::string, std::string>& Originals() {
  static const std::map<std::string, std::string> originals = {
      {"objects_dp\\bunker.dp", InstallFixture::Profile(true, 2)},
      {"objects_dp\\pillbox.dp", InstallFixture::Profile(true, 1)},
      {"objects_dp\\tank.dp", InstallFixture::Profile(true)},
      {"ships\\kongo\\kongo.dp", InstallFixture::Profile(true, 2)},
      {"ships\\yamato\\yamato.dp", InstallFixture::Profile(true, 1)},
  };
  return originals;
}
const char* const kWithoutGuns = "objects_dp\\barn.dp";

void WriteInstall(MemoryDisk& disk) {
  disk.WriteFile(InGame("cfs2.exe"), "MZ");
  for (const auto& [relative, bytes] : Originals())
    disk.WriteFile(InGame(relative), bytes);
  disk.WriteFile(InGame(kWithoutGuns), InstallFixture::Profile(false));
  disk.WriteFile(InGame("objects_dp\\bunker.cdp"), "companion");
  disk.WriteFile(InGame("ships\\kongo\\ship.cfg"),
                 InstallFixture::ShipConfig({"kongo"}));
  disk.WriteFile(InGame("ships\\yamato\\ship.cfg"),
                 InstallFixture::ShipConfig({"yamato"}));
  disk.WriteFile(InGame("multiplayer.mis"),
                 "[unit_type.0]\ntype_id=1\nname=bunker\n"
                 "[unit_type.1]\ntype_id=2\nname=pillbox\n"
                 "[unit_type.2]\ntype_id=3\nname=tank\nallegiance=1\n"
                 "[unit_type.3]\ntype_id=4\nname=kongo\n"
                 "[unit_type.4]\ntype_id=5\nname=yamato\n");
  disk.MakeFolders(kWork);
}

std::string BackupCopy(const std::string& relative) {
  return std::string(kWork) + "\\backups\\" + relative;
}

// ---- The runs ---------------------------------------------------------------

enum class Operation { kBackup, kSwap, kRestore, kReBackup };

const char* Name(Operation operation) {
  switch (operation) {
    case Operation::kBackup:
      return "Backup";
    case Operation::kSwap:
      return "Swap";
    case Operation::kRestore:
      return "Restore";
    case Operation::kReBackup:
      return "ReBackup";
  }
  return "?";
}

// A program's run, as the command line makes it: the start (sweep, and a
// backup when there is none), then the command. True when all went well.
bool RunProgram(MemoryDisk& disk, Operation operation) {
  Silent messages;
  ProfileTool tool(disk, messages);
  if (tool.Start(std::string(kWork)) != ProfileTool::StartResult::kStarted)
    return false;
  switch (operation) {
    case Operation::kBackup:
      return true;
    case Operation::kSwap:
      return tool.Swap(AxisFriendly);
    case Operation::kRestore:
      return tool.Swap(Restore);
    case Operation::kReBackup:
      return tool.ReBackup();
  }
  return false;
}

// The install as the run finds it, on the disk: fresh for a backup; backed
// up for a swap; backed up and swapped to the Axis side for a restore and a
// re-backup. Then one live profile is edited, which the run puts back.
void Prepare(MemoryDisk& disk, Operation operation) {
  WriteInstall(disk);
  if (operation != Operation::kBackup) {
    ASSERT_TRUE(RunProgram(disk, Operation::kBackup));
    if (operation != Operation::kSwap) {
      ASSERT_TRUE(RunProgram(disk, Operation::kSwap));
    }
    disk.WriteFile(InGame("objects_dp\\tank.dp"),
                   InstallFixture::Profile(true) + ";edited\n");
  }
  disk.Sync();
}

// ---- The checks
// ---------------------------------------------------------------

// True when `bytes` is a live profile changed since the backup: neither
// its backup copy nor the stripped copy.
bool Changed(const std::string& relative, const std::string& bytes) {
  const std::string& original = Originals().at(relative);
  return bytes != original &&
         bytes != testing_support::StrippedProfile(original);
}

// True when a copy of `bytes` is kept for `relative` in the work folder's
// "changed" folder, under any of its kept names.
bool KeptInChanged(const MemoryDisk& disk, const std::string& relative,
                   const std::string& bytes) {
  const std::string folder = std::string(kWork) + "\\changed\\" +
                             relative.substr(0, relative.rfind('\\'));
  for (const MemoryDisk::Item& item : disk.Everything())
    if (item.kind == platform::EntryKind::kFile &&
        item.path.starts_with(folder + "\\") && item.bytes == bytes)
      return true;
  return false;
}

// What is wrong with `after`, a disk as a power cut left it, given the live
// profiles `before` the run. A backup holds the originals, or, after a
// re-backup, a profile changed since the first backup, which the re-backup
// takes in. A changed profile that was replaced has its bytes kept in the
// "changed" folder, and so has a backup copy that was replaced. Empty when
// nothing is wrong.
std::vector<std::string> Damage(
    MemoryDisk& after, const std::map<std::string, std::string>& before) {
  std::vector<std::string> damage;
  for (const auto& [relative, original] : Originals()) {
    const std::string live = after.FileText(InGame(relative));
    const bool fine = live == before.at(relative) || live == original ||
                      live == testing_support::StrippedProfile(original);
    if (!fine)
      damage.push_back(relative + " is " +
                       (live.empty() ? std::string("empty")
                                     : "neither its backup nor as before"));
    else if (live != before.at(relative) &&
             Changed(relative, before.at(relative)) &&
             !KeptInChanged(after, relative, before.at(relative)))
      damage.push_back(relative + " was replaced, and its changed bytes " +
                       "are kept nowhere");
  }
  // No original is ever lost: a re-backup keeps the backup copy it
  // replaces in the "changed" folder first.
  for (const auto& [relative, original] : Originals()) {
    std::string copy;
    if (after.FileText(InGame(relative)) != original &&
        !(after.Read(BackupCopy(relative), copy).ok() && copy == original) &&
        !KeptInChanged(after, relative, original))
      damage.push_back("the original of " + relative +
                       " is neither in the game, nor in the backup, nor in "
                       "the changed folder");
  }
  if (after.FileText(InGame(kWithoutGuns)) != InstallFixture::Profile(false))
    damage.push_back(std::string(kWithoutGuns) + " changed");
  if (after.CanRead(std::string(kWork) + "\\" + kStateFile)) {
    for (const auto& [relative, bytes] : Originals()) {
      std::string copy;
      const bool whole = after.Read(BackupCopy(relative), copy).ok() &&
                         (copy == bytes || (copy == before.at(relative) &&
                                            Changed(relative, copy)));
      if (!whole)
        damage.push_back("the state file records a backup whose copy of " +
                         relative + " is " +
                         (copy.empty() ? "missing or empty" : "not whole"));
    }
  }
  return damage;
}

std::map<std::string, std::string> LiveProfiles(const MemoryDisk& disk) {
  std::map<std::string, std::string> live;
  for (const auto& [relative, original] : Originals())
    live[relative] = disk.FileText(InGame(relative));
  return live;
}

// Every step's cut of one run: the disk after the cut, with what the step
// was, in order.
struct Cut {
  std::size_t step;
  MemoryDisk disk;
};

std::vector<Cut> CutsOfRun(MemoryDisk& disk, Operation operation,
                           PowerCut cut) {
  std::vector<Cut> cuts;
  // Before the first step as well: a cut before the run changed anything.
  cuts.push_back({0, disk.AfterPowerCut(cut)});
  disk.OnEveryStep([&] {
    cuts.push_back({cuts.size(), disk.AfterPowerCut(cut)});
  });
  EXPECT_TRUE(RunProgram(disk, operation)) << Name(operation);
  disk.OnEveryStep({});
  // And once the program has ended.
  cuts.push_back({cuts.size(), disk.AfterPowerCut(cut)});
  return cuts;
}

bool HoldsTemporaries(const MemoryDisk& disk) {
  for (const MemoryDisk::Item& item : disk.Everything()) {
    const std::string name = item.path.substr(item.path.rfind('\\') + 1);
    if (name.starts_with("~tolvex-") && name.ends_with(".tmp")) return true;
  }
  return false;
}

// ---- With the backends' flushes: no cut damages anything
// ---------------------

struct Durable {
  Operation operation;
  PowerCut cut;
};

class PowerCutTest : public testing::TestWithParam<Durable> {};

TEST_P(PowerCutTest, NoCutDamagesAProfileOrTheBackup) {
  const auto [operation, kind] = GetParam();
  MemoryDisk disk;
  Prepare(disk, operation);
  const auto before = LiveProfiles(disk);
  std::vector<Cut> cuts = CutsOfRun(disk, operation, kind);
  ASSERT_GT(cuts.size(), 5u);
  for (Cut& cut : cuts) {
    SCOPED_TRACE("power cut after step " + std::to_string(cut.step) + " of " +
                 std::to_string(cuts.size() - 1));
    EXPECT_EQ(Damage(cut.disk, before), std::vector<std::string>{});
    // The next start sweeps what the run left, and finds (or makes) a
    // whole backup.
    EXPECT_TRUE(RunProgram(cut.disk, Operation::kBackup));
    EXPECT_FALSE(HoldsTemporaries(cut.disk));
    EXPECT_EQ(Damage(cut.disk, before), std::vector<std::string>{});
  }
}

std::vector<Durable> AllDurable() {
  std::vector<Durable> all;
  for (Operation operation : {Operation::kBackup, Operation::kSwap,
                              Operation::kRestore, Operation::kReBackup})
    for (PowerCut cut :
         {PowerCut::kAllLost, PowerCut::kNamesKept, PowerCut::kLastRenameOnly})
      all.push_back({operation, cut});
  return all;
}

INSTANTIATE_TEST_SUITE_P(
    EveryOperationAndCut, PowerCutTest, testing::ValuesIn(AllDurable()),
    [](const testing::TestParamInfo<Durable>& info) {
      switch (info.param.cut) {
        case PowerCut::kAllLost:
          return std::string(Name(info.param.operation)) + "_AllLost";
        case PowerCut::kNamesKept:
          return std::string(Name(info.param.operation)) + "_NamesKept";
        case PowerCut::kLastRenameOnly:
          break;
      }
      return std::string(Name(info.param.operation)) + "_LastRenameOnly";
    });

// ---- Without flushes, as the backends wrote before: the check finds damage
// ---

class UnflushedPowerCutTest : public testing::TestWithParam<Operation> {};

TEST_P(UnflushedPowerCutTest, TheCheckFindsTheDamage) {
  const Operation operation = GetParam();
  MemoryDisk disk;
  Prepare(disk, operation);
  disk.SetFlushing(MemoryDisk::Flushing::kNone);
  const auto before = LiveProfiles(disk);
  std::vector<Cut> cuts = CutsOfRun(disk, operation, PowerCut::kNamesKept);
  std::size_t damaged = 0;
  std::string example;
  for (Cut& cut : cuts) {
    const std::vector<std::string> damage = Damage(cut.disk, before);
    if (damage.empty()) continue;
    if (example.empty())
      example = "after step " + std::to_string(cut.step) + ": " + damage[0];
    ++damaged;
  }
  EXPECT_GT(damaged, 0u) << "no cut of an unflushed " << Name(operation)
                         << " was found damaged";
  // The proof, for the record.
  std::printf("unflushed %s: %zu of %zu cuts damaged; first %s\n",
              Name(operation), damaged, cuts.size(), example.c_str());
  // Flushed as the backends flush now, the same run is found undamaged.
  MemoryDisk flushed;
  Prepare(flushed, operation);
  for (Cut& cut : CutsOfRun(flushed, operation, PowerCut::kNamesKept))
    EXPECT_EQ(Damage(cut.disk, before), std::vector<std::string>{})
        << "after step " << cut.step;
}

INSTANTIATE_TEST_SUITE_P(EveryOperation, UnflushedPowerCutTest,
                         testing::Values(Operation::kBackup, Operation::kSwap,
                                         Operation::kRestore,
                                         Operation::kReBackup),
                         [](const testing::TestParamInfo<Operation>& info) {
                           return std::string(Name(info.param));
                         });

}  // namespace
