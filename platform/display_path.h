// How a path that the operations formed ("<work>\..\objects_dp\bunker.dp")
// is shown to the user: in the running system's own form.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// The path as the system writes it, for messages. POSIX: every "\" becomes
// "/" and the "." and ".." steps are folded away by their text
// (/games/cfs2/tolvex\..\objects_dp\bunker.dp is
// /games/cfs2/objects_dp/bunker.dp); the work folder is named as the system
// resolved it, so no link stands before a "..". Windows: the path as given.
// Each backend defines it.
std::string DisplayPath(std::string_view path);

}  // namespace platform
