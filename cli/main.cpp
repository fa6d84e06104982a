// tolvex-cli: the dialog's operations from a command line, for hosts,
// scripts and headless machines.
#include <cstdio>
#include <exception>
#include <span>

#include "cli/arguments.h"
#include "cli/commands.h"

int main(int argc, char** argv) {
  std::span<const char* const> args;
  if (argc > 1) args = {argv + 1, static_cast<std::size_t>(argc - 1)};
  ParsedArguments parsed = ParseArguments(args);
  if (!parsed.ok) {
    std::fprintf(stderr, "tolvex-cli: %s (try 'tolvex-cli --help')\n",
                 parsed.error.c_str());
    return 2;
  }
  switch (parsed.invocation.command) {
    case CliCommand::kHelp:
      std::fputs(UsageText(), stdout);
      return 0;
    case CliCommand::kVersion:
      std::puts("tolvex " TOLVEX_VERSION);
      return 0;
    default:
      break;
  }
  try {
    return cli::RunInvocation(parsed.invocation);
  } catch (const std::exception& e) {
    // The operations report their own failures; this is only what escapes
    // the command line's own code (out of memory while listing, say).
    std::fflush(stdout);
    std::fprintf(stderr, "tolvex-cli: %s\n", e.what());
    if (parsed.invocation.json)
      cli::PrintJsonFailure(parsed.invocation,
                            {{MessageKind::kError, "tolvex-cli", e.what()}});
    return 1;
  }
}
