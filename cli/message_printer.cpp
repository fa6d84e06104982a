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

void MessagePrinter::PrintError(const Message& message) {
  PrintMessage(message.caption.c_str(), message.text.c_str(), true);
  errors_.push_back(message);
}

void MessagePrinter::Show(const Message& message) {
  if (message.kind == MessageKind::kWarning) {
    // On standard error, as the errors, but not with -q.
    if (!quiet_) PrintError(message);
    return;
  }
  if (message.kind != MessageKind::kError) {
    if (!quiet_)
      PrintMessage(message.caption.c_str(), message.text.c_str(), false);
    return;
  }
  PrintError(message);
  if (explainer_)
    for (const Message& line : explainer_(message)) PrintError(line);
}

void MessagePrinter::Note(const std::string& caption, const std::string& text) {
  if (!quiet_) PrintMessage(caption.c_str(), text.c_str(), false);
}

}  // namespace cli
