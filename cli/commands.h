// One invocation of tolvex-cli carried out: the dialog's commands through the
// dialog's own logic, and the commands that only look.
#pragma once

#include "cli/arguments.h"

namespace cli {

// Runs the command in the work folder the invocation names; the exit status.
int RunInvocation(const Invocation& invocation);

}  // namespace cli
