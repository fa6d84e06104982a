// The kept copies in the work folder's "changed" folder, as status lists
// them; what a live profile is now is profiles/live_state.h.
#pragma once

#include <string>
#include <vector>

#include "install/install.h"

namespace cli {

// The files under the work folder's "changed" folder, where a swap or
// restore keeps a live profile changed since the backup before it puts the
// backed-up one back: paths relative to the work folder
// ("changed\objects_dp\bunker (2).dp"), each folder's in NTFS order.
std::vector<std::string> KeptCopies(Install& install);

}  // namespace cli
