// Reading the windows' command line: a folder after -C (or joined to it),
// nothing else but --help and --version.
#include "app/start_arguments.h"

#include <string_view>

StartArguments ParseStartArguments(std::span<const char* const> args) {
  StartArguments parsed;
  // Each refusal clears ok, stores the one-line error and returns a copy of parsed, so the caller
  // also gets whatever action or directory was read before the bad argument.
  auto refuse = [&parsed](std::string error) {
    parsed.ok = false;
    parsed.error = std::move(error);
    return parsed;
  };
  bool directoryGiven = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    std::string_view arg = args[i];
    // A repeated --help or --version is accepted and the last one seen wins; every later argument
    // is still checked.
    if (arg == "--help" || arg == "-h") {
      parsed.action = StartArguments::Action::kHelp;
    } else if (arg == "--version") {
      parsed.action = StartArguments::Action::kVersion;
    } else if (arg.starts_with("-C")) {
      if (directoryGiven) return refuse("-C given twice");
      std::string_view folder = arg.substr(2);
      // A bare "-C" takes the next argument: {"-C", "/games"} moves i to 1 and gives "/games". An
      // empty next argument, or none, leaves folder empty and is refused.
      if (folder.empty() && i + 1 < args.size()) folder = args[++i];
      if (folder.empty()) return refuse("-C needs a folder");
      parsed.directory = folder;
      directoryGiven = true;
    } else if (arg.starts_with("-")) {
      return refuse("unknown option '" + std::string(arg) + "'");
    } else {
      return refuse("unexpected argument '" + std::string(arg) + "'");
    }
  }
  parsed.ok = true;
  return parsed;
}
