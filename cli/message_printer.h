// Message boxes as printed lines: "Caption: text" on standard output for
// notices and on standard error for errors, in the order they are raised.
#pragma once

#include "platform/platform.h"

namespace cli {

// Installs itself as the program's message-box handler for its lifetime and
// remembers whether the latest message was an error, which is how a command
// learns that the operation it ran failed.
class MessagePrinter {
 public:
  MessagePrinter();
  ~MessagePrinter();
  MessagePrinter(const MessagePrinter&) = delete;
  MessagePrinter& operator=(const MessagePrinter&) = delete;

  // Forgets the messages seen so far: what follows belongs to one command.
  void StartCommand() { lastWasError_ = false; }
  bool lastWasError() const { return lastWasError_; }

 private:
  platform::MessageBoxHandler previous_;
  bool lastWasError_ = false;
};

// Prints one message as the handler does: "caption: text" and a line feed,
// flushed, so that the two streams interleave in the order of the messages.
void PrintMessage(const char* caption, const char* text, bool error);

}  // namespace cli
