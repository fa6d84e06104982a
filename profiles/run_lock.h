// One run at a time on an install: a run that may write holds the work
// folder's lock exclusively for as long as it writes; one that only reads
// what such a run changes holds it shared.
#pragma once

#include <memory>

#include "install/install.h"
#include "platform/disk.h"
#include "platform/status.h"

// The opening of the message a run gets when another run holds the install.
inline constexpr const char* kInstallBusyText =
    "Another tolvex run is working on this game";

// Takes the lock of `install`'s work folder into `held`. When another run
// holds it (and `wait` does not wait for it to end), a failure under "Error"
// that says so and names the work folder; when the lock file cannot be
// opened, one that names it with the system's reason. Either way nothing
// has been written. A work folder too long for the lock's path to fit is
// one where no file can be written: ok, with `held` left empty.
platform::Status LockInstall(Install& install, platform::LockMode mode,
                             platform::LockWait wait,
                             std::unique_ptr<platform::HeldLock>& held);
