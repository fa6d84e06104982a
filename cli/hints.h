// What the command line adds to a message the dialog shows as it is: a line
// that says what to do about it, where the message alone does not.
#pragma once

#include <vector>

#include "install/install.h"
#include "install/messages.h"

namespace cli {

// The lines that explain `error`, raised by an operation on `install` (its
// edition detected): for a mission error (the failure's kind; its subject
// names the unit's section), where the id list is, whether it is missing or
// lacks the unit's type, and what it is for. None for other messages,
// whatever their words. Reads only.
std::vector<Message> ExplainError(Install& install, const Message& error);

}  // namespace cli
