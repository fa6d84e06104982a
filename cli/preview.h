// preview allied|axis: the profiles a swap of that side would strip now, and
// why, decided as the swap decides and with nothing written.
#pragma once

#include "install/install.h"
#include "install/profile_mode.h"

namespace cli {

// `mode` is AlliedFriendly or AxisFriendly. Prints one line per profile to
// standard output, or with `json` one JSON object; 0, or 1 after showing
// why no swap could run.
int RunPreview(Install& install, ProfileMode mode, bool json);

}  // namespace cli
