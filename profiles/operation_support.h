// What every operation needs around the seam: the failure that names a
// file, listing the profiles of a folder, committing a batch; and, from
// install/paths.h, the bounded paths.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "install/bounded_format.h"
#include "install/paths.h"
#include "platform/disk.h"
#include "platform/status.h"

// "<action> <path>\n<reason>" within the 256-character message, under
// `caption`, the path in the system's own form (platform::DisplayPath). A path
// too long for it is named by its file name alone, and when even that does not
// fit, described instead: a message is never shown cut short.
platform::Status FileFailure(const char* caption, const char* action,
                             const std::string& path,
                             const std::string& reason);

// The entries of a profile listing ("<folder>\*.dp") that can be profiles:
// regular files. A folder, a device or anything else that is not a file is
// no profile, whatever its name, and is passed over as a profile without
// guns is.
std::vector<platform::Entry> ProfileEntries(platform::Disk& disk,
                                            std::string_view pattern);

// Commits `batch`: what the run staged goes in place, durably. A failure
// names the file that could not be written, under `caption`.
platform::Status CommitWrites(platform::DiskBatch& batch, const char* caption);
