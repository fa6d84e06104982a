// The command line of tolvex-cli, read into one invocation, and the usage
// text that --help prints.
#pragma once

#include <span>
#include <string>

enum class CliCommand {
  kHelp,
  kVersion,
  kBackup,
  kSwap,  // with a side, or restore
  kReBackup,
  kPreview,  // with a side
  kStatus,
};

struct Invocation {
  CliCommand command = CliCommand::kHelp;
  // The ProfileMode of swap, restore and preview; 0 for the others.
  int mode = 0;
  // The work folder given with -C; empty for the current directory.
  std::string directory;
  // -q: errors only, no notices or warnings.
  bool quiet = false;
  // --json (status and preview): the report as one JSON object.
  bool json = false;
  // --wait: wait for another run that holds the install to end, rather than
  // fail at once.
  bool wait = false;
};

struct ParsedArguments {
  bool ok = false;
  Invocation invocation;
  // Why the command line was refused (one line, no program name).
  std::string error;
};

// Whether "/?" asks for the help, as it does on Windows.
#if defined(_WIN32)
inline constexpr bool kSlashQuestionMarkIsHelp = true;
#else
inline constexpr bool kSlashQuestionMarkIsHelp = false;
#endif

// `args` are the arguments after the program name.
ParsedArguments ParseArguments(
    std::span<const char* const> args,
    bool slashQuestionMarkIsHelp = kSlashQuestionMarkIsHelp);

// Usage, every command and an example, for --help.
const char* UsageText();
