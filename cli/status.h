// status: what tolvex sees in a work folder (edition, folders, backup, last
// mode, what each live profile is now, the kept copies), read only.
#pragma once

#include "install/install.h"

namespace cli {

// Prints the report on the install (its edition detected) to standard
// output, as lines of text or, with `json`, as one JSON object; 0.
int RunStatus(Install& install, bool json);

}  // namespace cli
