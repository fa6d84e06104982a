// The paths an operation hands its disk, as the end-to-end suites look at
// them: recorded by a FaultDisk, spelled as the operation formed them ("\"
// separators, ".." steps kept) and named in tests with "/".
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "support/fault_disk.h"

namespace testing_support {

// `path` with every "\" made "/".
std::string Slashed(std::string_view path);

// Whether `path`, its separators made "/", ends with `end`: a test names
// "objects_dp/pillbox.dp" for "<work>\..\objects_dp\pillbox.dp".
bool PathEndsWith(std::string_view path, std::string_view end);

// The paths of the recorded calls of `op`, in order.
std::vector<std::string> PathsOf(const FaultDisk& disk, DiskOp op);

// Every path the recorded calls named, a copy's source and destination
// both; the batch calls are left out.
std::vector<std::string> AllPaths(const FaultDisk& disk);

// For FaultDisk::FailWhen: passes the `occurrence`th path (from 1) that
// ends with `end`, and no other.
FaultDisk::PathTest NthEndingWith(std::string end, int occurrence);

}  // namespace testing_support
