// The kinds of failure by name, for tests and logs.
#include "platform/status.h"

namespace platform {

// Each enumerator has its own fixed lower-case name; the result points at a string literal, so it
// stays valid for the whole run and needs no freeing.
const char* FailureKindName(FailureKind kind) {
  switch (kind) {
    case FailureKind::kNone:
      return "none";
    case FailureKind::kNotFound:
      return "not found";
    case FailureKind::kAccessDenied:
      return "access denied";
    case FailureKind::kReadOnly:
      return "read-only";
    case FailureKind::kNoSpace:
      return "no space";
    case FailureKind::kNotAFile:
      return "not a file";
    case FailureKind::kBusy:
      return "busy";
    case FailureKind::kDamaged:
      return "damaged";
    case FailureKind::kInputOutput:
      return "input/output";
    case FailureKind::kOther:
      return "other";
    case FailureKind::kMissionError:
      return "mission error";
    case FailureKind::kPathTooLong:
      return "path too long";
    case FailureKind::kOutOfMemory:
      return "out of memory";
    case FailureKind::kInvalidArgument:
      return "invalid argument";
  }
  // Reached only for a value outside the enumerators, such as an integer cast to FailureKind.
  return "unknown";
}

}  // namespace platform
