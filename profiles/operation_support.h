// What every operation needs around the seam: failures whose messages fit
// the program's 256-character messages, the failure that names a file,
// listing the profiles of a folder, committing a batch; and, from
// install/paths.h, the bounded paths.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "install/bounded_format.h"
#include "install/paths.h"
#include "platform/disk.h"
#include "platform/status.h"

// A failure of `kind` under `caption` whose message is the first of `texts`
// that fits the 256-character message, or the last when none does (a short
// fixed text): a message is never shown cut short. The one bound every
// failure message of the operations goes through.
platform::Status BoundedFailure(platform::FailureKind kind, const char* caption,
                                std::initializer_list<std::string> texts,
                                std::string subject = {});

// "<action> <path>\n<reason>", the reason `cause`'s text, under `caption` and
// of `cause`'s kind, the path in the system's own form
// (platform::DisplayPath). A path too long for the message is named by its
// file name alone, and when even that does not fit, described instead.
platform::Status FileFailure(const char* caption, const char* action,
                             const std::string& path,
                             const platform::Status& cause);

// The entries of a profile listing ("<folder>\*.dp") that can be profiles:
// regular files. A folder, a device or anything else that is not a file is
// no profile, whatever its name, and is passed over as a profile without
// guns is.
std::vector<platform::Entry> ProfileEntries(platform::Disk& disk,
                                            std::string_view pattern);
// The same of a listing already read.
std::vector<platform::Entry> ProfileEntries(
    std::vector<platform::Entry> entries);

// Commits `batch`: what the run staged goes in place, durably. A failure
// names the file that could not be written, under `caption`.
platform::Status CommitWrites(platform::DiskBatch& batch, const char* caption);
