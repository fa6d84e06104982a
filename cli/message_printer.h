// Messages as printed lines: "Caption: text" on standard output for notices
// and on standard error for errors, in the order they are raised; with -q
// the errors alone.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "install/messages.h"

namespace cli {

class MessagePrinter final : public Messages {
 public:
  explicit MessagePrinter(bool quiet = false) : quiet_(quiet) {}

  void Show(const Message& message) override;

  // Lines ("Caption: text" as a Message) that explain an error, printed on
  // standard error right after it: what the command line can add to a
  // message the dialog shows as it is.
  using Explainer = std::function<std::vector<Message>(const Message& error)>;
  void ExplainErrorsWith(Explainer explainer) {
    explainer_ = std::move(explainer);
  }

  // A notice of the command line's own, on standard output; not with -q.
  void Note(const std::string& caption, const std::string& text);

  // Every line printed on standard error so far, for --json.
  const std::vector<Message>& errors() const { return errors_; }

 private:
  void PrintError(const Message& message);

  bool quiet_;
  Explainer explainer_;
  std::vector<Message> errors_;
};

// Prints one message: "caption: text" and a line feed, flushed, so that the
// two streams interleave in the order of the messages.
void PrintMessage(const char* caption, const char* text, bool error);

}  // namespace cli
