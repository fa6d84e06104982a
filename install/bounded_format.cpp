// Fixed-size formatting for paths and messages.
#include "install/bounded_format.h"

#include <cstdarg>
#include <cstdio>
#include <utility>

bool FormatBounded(std::string& out, unsigned capacity, const char* format,
                   ...) {
  va_list args;
  va_start(args, format);
  std::string text = FormatTextV(format, args);
  va_end(args);
  // The terminator must fit: with a capacity of 260, a 259-character text passes, and a
  // 260-character one is refused with `out` left as it was.
  if (text.size() >= capacity) return false;
  out = std::move(text);
  return true;
}

std::string FormatTextV(const char* format, va_list args) {
  va_list copy;
  // Sizing consumes a va_list, so it runs on a copy and `args` stays usable for the real write
  // below.
  va_copy(copy, args);
  int needed = std::vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  std::string out;
  if (needed > 0) {
    out.resize(static_cast<std::size_t>(needed));
    // Size plus one lets vsnprintf write its terminator into the string's own end slot.
    std::vsnprintf(out.data(), out.size() + 1, format, args);
  }
  return out;
}

std::string FormatText(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::string out = FormatTextV(format, args);
  va_end(args);
  return out;
}
