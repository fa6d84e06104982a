// One invocation of tolvex-cli carried out: the dialog's commands through the
// dialog's own logic, and the commands that only look.
#pragma once

#include <vector>

#include "cli/arguments.h"
#include "install/messages.h"

namespace cli {

// Runs the command in the work folder the invocation names; the exit status.
int RunInvocation(const Invocation& invocation);

// For --json: the one object a failed run prints on standard output, with
// the lines it printed on standard error.
void PrintJsonFailure(const Invocation& invocation,
                      const std::vector<Message>& errors);

}  // namespace cli
