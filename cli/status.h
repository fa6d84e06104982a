// status: what tolvex sees in a work folder (edition, folders, backup, last
// mode, stripped profiles, profiles changed since the backup), read only.
#pragma once

#include "install/install.h"

namespace cli {

// Prints the report on the install (its edition detected) to standard
// output; 0.
int RunStatus(Install& install);

}  // namespace cli
