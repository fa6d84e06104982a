// The Windows system's words for the user: why a call failed, with the
// usual cure where there is one, and the kind of failure it is.
#pragma once

#include <string>

#include "platform/status.h"

namespace platform::win32 {

// The system's message for `code` (see SystemMessage) and, when it has a
// usual cure, a second line saying it.
std::string FailureReason(unsigned long code);

// The kind of failure `code` is: each GetLastError code is classified here,
// once.
FailureKind KindOfError(unsigned long code);

// The failure of a call that set `code`: FailureReason's text, of its kind.
Status ErrorStatus(unsigned long code);

// A folder where a file should be: FolderInPlaceReason's text, of that kind.
Status FolderInPlaceStatus();

// "Access is denied", which Windows answers for a folder where a file
// should be, with the cure for that.
std::string FolderInPlaceReason();

}  // namespace platform::win32
