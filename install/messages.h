// Where what the user must read goes, in the order it is raised: message
// boxes in the windows, printed lines in the command line, a recorder in
// tests. The front end supplies the sink; nothing below it shows anything.
#pragma once

#include <string>

#include "platform/status.h"

enum class MessageKind {
  kNotice,   // caption "FYI", an information icon
  kError,    // an error icon
  kWarning,  // caption "Warning", a warning icon: the command succeeded, but
             // not as the user may think
};

struct Message {
  MessageKind kind = MessageKind::kError;
  std::string caption;
  std::string text;
  // A message of the program rather than of its window: the backup's notice
  // at start, which appears before the window does.
  bool ownerless = false;
  // The failure an error shows (ok for any other message): what a front end
  // adds to the message decides on its kind, never on the words.
  platform::Status failure{};
  bool operator==(const Message&) const = default;
};

class Messages {
 public:
  virtual ~Messages() = default;
  // Shows one message and returns once the user has read it (a modal box).
  virtual void Show(const Message& message) = 0;

  void Notice(std::string text, bool ownerless = false) {
    Show({MessageKind::kNotice, "FYI", std::move(text), ownerless});
  }
  void Warning(std::string text) {
    Show({MessageKind::kWarning, "Warning", std::move(text), false});
  }
  void Error(std::string text, std::string caption = "Error") {
    Show({MessageKind::kError, std::move(caption), std::move(text), false});
  }
  // A failed operation's message, under its own caption; a failure of the
  // seam, which has none, under "Error".
  void Failure(const platform::Status& status) {
    Show({MessageKind::kError,
          status.caption().empty() ? "Error" : status.caption(), status.text(),
          false, status});
  }
};
