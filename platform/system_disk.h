// The disk of the system the program runs on, for the front ends: the one
// place that names a backend, so that no caller needs to know which it is.
#pragma once

#include <memory>
#include <string>

#include "platform/disk.h"
#include "platform/status.h"

namespace platform {

// PosixDisk or Win32Disk, whichever this build has.
std::unique_ptr<Disk> NewSystemDisk();

// The process's current folder, as the system spells it; on failure the
// system's reason.
Status CurrentDirectory(std::string& folder);

// The folder that holds the running program, as the system spells it; on
// failure the system's reason.
Status ProgramFolder(std::string& folder);

}  // namespace platform
