// The Windows system's words for the user: why a call failed, with the
// usual cure where there is one.
#pragma once

#include <string>

namespace platform::win32 {

// The system's message for `code` (see SystemMessage) and, when it has a
// usual cure, a second line saying it.
std::string FailureReason(unsigned long code);

// "Access is denied", which Windows answers for a folder where a file
// should be, with the cure for that.
std::string FolderInPlaceReason();

}  // namespace platform::win32
