// The POSIX system's words for the user: why a call failed, with the usual
// cure where there is one, and the kind of failure it is.
#pragma once

#include <string>

#include "platform/status.h"

namespace platform::posix {

// strerror's reason for `error` ("Permission denied") and, when `cause`
// (`error` when 0) has a usual cure, a second line saying it.
std::string FailureReason(int error, int cause = 0);

// The kind of failure `error` is: each errno is classified here, once.
FailureKind KindOfError(int error);

// The failure of a call that set `error`: FailureReason's text, of the kind
// of `cause` (`error` when 0), which says what went wrong when `error` alone
// would not (EACCES for a folder where a file should be).
Status ErrorStatus(int error, int cause = 0);

}  // namespace platform::posix
