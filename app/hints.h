// What follows a message whose words alone do not say what to do about it:
// a line that does, shown by the windows and printed by the command line.
#pragma once

#include <vector>

#include "install/install.h"
#include "install/messages.h"

// The lines that explain `error`, raised by an operation on `install` (its
// edition detected): for a mission error (the failure's kind; its subject
// names the unit's section), where the id list is, whether it is missing or
// lacks the unit's type, and what it is for. None for other messages,
// whatever their words. Reads only.
std::vector<Message> ExplainError(Install& install, const Message& error);
