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

void MessagePrinter::Show(const Message& message) {
  PrintMessage(message.caption.c_str(), message.text.c_str(),
               message.kind == MessageKind::kError);
}

}  // namespace cli
