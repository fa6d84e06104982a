// printf-style formatting into the program's fixed-size path and message
// buffers: a text that would not fit is refused, never used cut short.
#pragma once

#include <string>

// Formats into `out`; false when the result needs `capacity` characters or
// more (the terminator must fit too) or the format fails.
[[gnu::format(printf, 3, 4)]] bool FormatBounded(std::string& out,
                                                 unsigned capacity,
                                                 const char* format, ...);

// printf-style formatting without a size limit, for composed messages that
// must be shown whole.
[[gnu::format(printf, 1, 2)]] std::string FormatText(const char* format, ...);
