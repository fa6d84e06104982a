// The windows' command line, read alike by the Linux window and the Windows
// one: [-C DIR], --help, --version.
#pragma once

#include <span>
#include <string>

struct StartArguments {
  enum class Action { kRun, kHelp, kVersion };
  bool ok = false;
  Action action = Action::kRun;
  std::string directory;  // -C DIR, as given; empty without -C
  std::string error;      // one line, when not ok
};
StartArguments ParseStartArguments(std::span<const char* const> args);
