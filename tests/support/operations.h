// The operations the suites run over and over, each as the front ends run
// it: the backup, a swap to the Axis side, a restore and a re-backup.
#pragma once

#include <string>

#include "install/install.h"
#include "platform/disk.h"
#include "platform/status.h"

namespace testing_support {

enum class Operation { kBackup, kSwap, kRestore, kReBackup };

// "Backup", "Swap", "Restore", "ReBackup": for test names.
const char* OperationName(Operation operation);

// The operation alone on `install`, as ProfileTool calls it: the backup with
// its notice, the swap to the Axis side, the restore, the re-backup.
platform::Status RunOperation(Install& install, Operation operation);

// A program's run, as the command line makes it, showing nothing: the start
// in `workDir` (the sweep, and a backup when there is none), then the
// command. True when all went well.
bool RunProgram(platform::Disk& disk, const std::string& workDir,
                Operation operation);

}  // namespace testing_support
