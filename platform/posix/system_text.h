// The POSIX system's words for the user: why a call failed, with the usual
// cure where there is one.
#pragma once

#include <string>

namespace platform::posix {

// strerror's reason for `error` ("Permission denied") and, when `cause`
// (`error` when 0) has a usual cure, a second line saying it.
std::string FailureReason(int error, int cause = 0);

}  // namespace platform::posix
