// printf-style formatting into the program's fixed-size path and message
// buffers: a text that would not fit is refused, never used cut short.
#pragma once

#include <cstdarg>
#include <string>

// Format checking that matches the printf in use: MinGW builds format with
// its C99 printf (__USE_MINGW_ANSI_STDIO, "%zu" and all), and its headers
// name that archetype; plain "printf" would mean msvcrt's there.
#ifdef __MINGW_PRINTF_FORMAT
#define TOLVEX_PRINTF_FORMAT(f, a) [[gnu::format(__MINGW_PRINTF_FORMAT, f, a)]]
#else
#define TOLVEX_PRINTF_FORMAT(f, a) [[gnu::format(printf, f, a)]]
#endif

// Formats into `out`; false when the result needs `capacity` characters or
// more (the terminator must fit too) or the format fails.
TOLVEX_PRINTF_FORMAT(3, 4)
bool FormatBounded(std::string& out, unsigned capacity, const char* format,
                   ...);

// printf-style formatting without a size limit, for composed messages that
// must be shown whole.
TOLVEX_PRINTF_FORMAT(1, 2) std::string FormatText(const char* format, ...);

// FormatText for a caller that takes its own variable arguments.
std::string FormatTextV(const char* format, va_list args);
