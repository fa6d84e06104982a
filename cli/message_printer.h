// Messages as printed lines: "Caption: text" on standard output for notices
// and on standard error for errors, in the order they are raised.
#pragma once

#include "install/messages.h"

namespace cli {

class MessagePrinter final : public Messages {
 public:
  void Show(const Message& message) override;
};

// Prints one message: "caption: text" and a line feed, flushed, so that the
// two streams interleave in the order of the messages.
void PrintMessage(const char* caption, const char* text, bool error);

}  // namespace cli
