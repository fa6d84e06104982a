// Failure reporting and bounded paths shared by the operations.
#include "profiles/operation_support.h"

#include <cstdarg>
#include <cstdio>

#include "install/layout.h"

int ShowFailure(const char* caption, const std::string& text) {
  platform::MessageBoxA(g_ownerWnd, text.c_str(), caption,
                        platform::kMbIconError);
  return 1;
}

namespace {

bool ComposePathV(std::string& out, std::string& failure, const char* format,
                  va_list args) {
  va_list copy;
  va_copy(copy, args);
  int needed = std::vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  std::string path(needed > 0 ? static_cast<std::size_t>(needed) : 0, '\0');
  if (needed > 0) std::vsnprintf(path.data(), path.size() + 1, format, args);
  if (needed < 0 || static_cast<unsigned>(needed) >= kMaxPath) {
    failure = "Path too long (over 259 characters): " + path;
    return false;
  }
  out = std::move(path);
  return true;
}

}  // namespace

bool ComposePath(std::string& out, std::string& failure, const char* format,
                 ...) {
  va_list args;
  va_start(args, format);
  const bool composed = ComposePathV(out, failure, format, args);
  va_end(args);
  return composed;
}

bool FormatPath(std::string& out, const char* caption, const char* format,
                ...) {
  va_list args;
  va_start(args, format);
  std::string failure;
  const bool composed = ComposePathV(out, failure, format, args);
  va_end(args);
  if (!composed) ShowFailure(caption, failure);
  return composed;
}
