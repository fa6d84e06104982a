// The command line's message box. Both streams are flushed after every line:
// a script that merges them must see the messages in the program's order.
#include "cli/message_printer.h"

#include <cstdio>

namespace cli {

void PrintMessage(const char* caption, const char* text, bool error) {
  // Lines printed before on standard output go first.
  std::fflush(stdout);
  std::FILE* stream = error ? stderr : stdout;
  std::fprintf(stream, "%s: %s\n", caption, text);
  std::fflush(stream);
}

MessagePrinter::MessagePrinter() {
  previous_ = platform::SetMessageBoxHandler(
      [this](platform::WindowHandle, const std::string& text,
             const std::string& caption, unsigned style) {
        bool error = (style & platform::kMbIconError) != 0;
        PrintMessage(caption.c_str(), text.c_str(), error);
        lastWasError_ = error;
        return platform::kIdOk;
      });
}

MessagePrinter::~MessagePrinter() {
  platform::SetMessageBoxHandler(std::move(previous_));
}

}  // namespace cli
