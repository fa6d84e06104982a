// The operations, run as the front ends run them.
#include "support/operations.h"

#include "app/profile_tool.h"
#include "install/messages.h"
#include "profiles/backup.h"
#include "profiles/rebackup.h"
#include "profiles/swap.h"

namespace testing_support {
namespace {

// Drops every message, so that RunProgram shows nothing.
class Silent final : public Messages {
 public:
  void Show(const Message&) override {}
};

}  // namespace

// "?" is reached only by a value outside the enumerators, such as one cast from an int.
const char* OperationName(Operation operation) {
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

platform::Status RunOperation(Install& install, Operation operation) {
  switch (operation) {
    case Operation::kBackup:
      // The 1 is the showNotice argument, so the backup's notice is raised.
      return BackupGameProfiles(install, 1);
    case Operation::kSwap:
      return SwapProfiles(install, AxisFriendly);
    case Operation::kRestore:
      // A restore is a swap in the Restore mode, not a separate call.
      return SwapProfiles(install, Restore);
    case Operation::kReBackup:
      return ReBackupProfiles(install);
  }
  return platform::Status::Failure(platform::FailureKind::kOther,
                                   "no such operation");
}

bool RunProgram(platform::Disk& disk, const std::string& workDir,
                Operation operation) {
  Silent messages;
  ProfileTool tool(disk, messages);
  // Start runs the sweep and makes a backup when there is none, so kBackup has nothing left to do.
  // Any start result other than kStarted is false, and then no command runs.
  if (tool.Start(workDir) != ProfileTool::StartResult::kStarted) return false;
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

}  // namespace testing_support
