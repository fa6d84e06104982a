// Failure kinds as GoogleTest prints them: by name ("not found") rather than
// as a number.
#pragma once

#include <ostream>

#include "platform/status.h"

namespace platform {

inline void PrintTo(FailureKind kind, std::ostream* out) {
  *out << FailureKindName(kind);
}

}  // namespace platform
