// Fixed-size formatting for paths and messages.
#include "install/bounded_format.h"

#include <cstdarg>
#include <cstdio>

bool FormatBounded(std::string& out, unsigned capacity, const char* format,
                   ...) {
  va_list args;
  va_start(args, format);
  va_list copy;
  va_copy(copy, args);
  int needed = std::vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  if (needed < 0 || static_cast<unsigned>(needed) >= capacity) {
    va_end(args);
    return false;
  }
  out.resize(static_cast<std::size_t>(needed));
  std::vsnprintf(out.data(), out.size() + 1, format, args);
  va_end(args);
  return true;
}

std::string FormatText(const char* format, ...) {
  va_list args;
  va_start(args, format);
  va_list copy;
  va_copy(copy, args);
  int needed = std::vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  std::string out;
  if (needed > 0) {
    out.resize(static_cast<std::size_t>(needed));
    std::vsnprintf(out.data(), out.size() + 1, format, args);
  }
  va_end(args);
  return out;
}
