// The command line of tolvex-cli, read into one invocation, and the usage
// text that --help prints.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "install/profile_mode.h"

enum class CliCommand {
  kHelp,
  kVersion,
  kBackup,
  kSwap,  // with a side, or restore
  kReBackup,
  kTakeIn,
  kPreview,  // with a side
  kStatus,
  kGames,  // the games found on the machine; needs no work folder
};

// What the command line knows of a command: one row of its table, so that
// a new command is one row there (and, for one that only looks, its
// report).
struct CommandRow {
  std::string_view name;  // as typed, and as --json names the command
  CliCommand command;
  // The fixed mode; none when a side follows or no mode applies.
  std::optional<ProfileMode> mode;
  bool takesSide;  // "allied" or "axis" follows
  // Writes nothing: runs without the dialog's start and its backup.
  bool onlyLooks;
  bool takesJson;  // --json prints its report as one JSON object
};

// The first row of `command`; none for help and version, which run no
// command.
const CommandRow* RowOf(CliCommand command);

struct Invocation {
  CliCommand command = CliCommand::kHelp;
  // The mode of swap, restore and preview; none for the others.
  std::optional<ProfileMode> mode;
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
