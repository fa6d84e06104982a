// Every path tolvex forms, in one place: the work folder, "\" and a place
// named in layout.h, then the names below it. Bounded: a path that needs
// kMaxPath characters or more is refused, naming it, and never used cut
// short.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

#include "install/bounded_format.h"
#include "platform/status.h"

// `out` gets "<workDir>\<place>\<name>\<name>..." ("C:\CFS2\tolvex",
// kBackupShipsDir, {"kagero", "kagero.dp"}). When it would not fit, a
// failure under `caption` saying "Path too long" and naming it.
platform::Status PlacePath(std::string& out, const char* caption,
                           std::string_view workDir, const char* place,
                           std::initializer_list<std::string_view> names = {});

// A path formed from another (a pattern in a folder, a profile's
// companion), bounded as PlacePath's are.
TOLVEX_PRINTF_FORMAT(3, 4)
platform::Status FormatPath(std::string& out, const char* caption,
                            const char* format, ...);
