// status: what tolvex sees in a work folder (edition, folders, backup, last
// mode, stripped profiles, profiles changed since the backup), read only.
#pragma once

namespace cli {

// Prints the report to standard output; 0, or 1 after showing why there is
// no install to report on.
int RunStatus();

}  // namespace cli
