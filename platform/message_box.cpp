// Message boxes go through the handler the front end installs: a modal window
// in the dialog programs, a printed line in the command line, a recorder in
// tests.
#include <cstdio>
#include <utility>

#include "platform/platform.h"

namespace platform {
namespace {
MessageBoxHandler g_handler;
}  // namespace

MessageBoxHandler SetMessageBoxHandler(MessageBoxHandler handler) {
  return std::exchange(g_handler, std::move(handler));
}

int MessageBoxA(WindowHandle owner, const char* text, const char* caption,
                unsigned style) {
  if (g_handler)
    return g_handler(owner, text ? text : "", caption ? caption : "", style);
  std::fprintf(stderr, "%s: %s\n", caption ? caption : "", text ? text : "");
  return kIdOk;
}

}  // namespace platform
