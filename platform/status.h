// The result of every call of the disk seam and of every operation: ok, or a
// failure of a kind the program branches on, carrying the text the user must
// read and the caption it goes under.
#pragma once

#include <string>
#include <utility>

namespace platform {

// What went wrong, as a caller branches on it. A backend classifies the
// system's error code once, where it turns it into a Status; an operation
// passes on the kind of the call that failed, or gives its own. The words
// of a failure are for the user only: nothing decides anything on them.
enum class FailureKind {
  kNone,          // no failure: the kind of an ok Status
  kNotFound,      // no such file, or no such folder on its way
  kAccessDenied,  // the permissions refuse it
  kReadOnly,      // a read-only or immutable file, file system or disk
  kNoSpace,       // the disk is full, or the quota used up
  kNotAFile,      // a folder, a device or a pipe where a file should be
  kBusy,          // another program or another run holds the file
  kDamaged,       // data or a file system found damaged
  kInputOutput,   // the device failed to read or write
  kOther,         // any other failure of the system
  // The operations' own.
  kMissionError,     // the mission places a unit of a type nothing names
  kPathTooLong,      // a path that does not fit the program's 260 characters
  kOutOfMemory,      // memory ran out
  kInvalidArgument,  // a name or value the call cannot take as given
};

// "not found", "access denied", ...: the kind as a test or a log names it.
const char* FailureKindName(FailureKind kind);

class [[nodiscard]] Status {
 public:
  // Ok.
  Status() = default;

  // A failure of the seam: `reason` says why a call failed ("Permission
  // denied"), without a caption: the operation that shows it gives one.
  static Status Failure(FailureKind kind, std::string reason) {
    Status status;
    status.kind_ = kind;
    status.text_ = std::move(reason);
    return status;
  }

  // A failure of an operation: `text` is the whole message, shown under
  // `caption`. `subject` names what the failure is about where a caller may
  // need it apart from the words (the unit section of a mission error).
  static Status Failure(FailureKind kind, std::string text, std::string caption,
                        std::string subject = {}) {
    Status status = Failure(kind, std::move(text));
    status.caption_ = std::move(caption);
    status.subject_ = std::move(subject);
    return status;
  }

  bool ok() const { return kind_ == FailureKind::kNone; }
  FailureKind kind() const { return kind_; }
  const std::string& text() const { return text_; }
  // Empty for a failure of the seam.
  const std::string& caption() const { return caption_; }
  const std::string& subject() const { return subject_; }

  bool operator==(const Status&) const = default;

 private:
  FailureKind kind_ = FailureKind::kNone;
  std::string text_;
  std::string caption_;
  std::string subject_;
};

}  // namespace platform
