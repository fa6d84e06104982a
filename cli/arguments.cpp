// Reading the command line: options first, then one command and its side
// (in any letter case, as a player types it). Anything left over or unknown
// is a usage error, never a guess.
#include "cli/arguments.h"

#include <string_view>

#include "install/layout.h"
#include "platform/name_matching.h"

namespace {

struct CommandName {
  std::string_view name;
  CliCommand command;
  int mode;  // fixed mode, or 0 when a side follows / none applies
  bool takesSide;
};

constexpr CommandName kCommands[] = {
    {"backup", CliCommand::kBackup, 0, false},
    {"swap", CliCommand::kSwap, 0, true},
    {"restore", CliCommand::kSwap, Restore, false},
    {"rebackup", CliCommand::kReBackup, 0, false},
    {"preview", CliCommand::kPreview, 0, true},
    {"status", CliCommand::kStatus, 0, false},
};

struct SideName {
  std::string_view name;
  ProfileMode mode;
};

constexpr SideName kSides[] = {
    {"allied", AlliedFriendly},
    {"axis", AxisFriendly},
};

ParsedArguments Refuse(std::string error) {
  ParsedArguments parsed;
  parsed.error = std::move(error);
  return parsed;
}

ParsedArguments Accept(Invocation invocation) {
  ParsedArguments parsed;
  parsed.ok = true;
  parsed.invocation = std::move(invocation);
  return parsed;
}

}  // namespace

ParsedArguments ParseArguments(std::span<const char* const> args,
                               bool slashQuestionMarkIsHelp) {
  Invocation invocation;
  bool directoryGiven = false;
  std::size_t i = 0;
  for (; i < args.size(); ++i) {
    std::string_view arg = args[i];
    if (arg == "--help" || arg == "-h" ||
        (slashQuestionMarkIsHelp && arg == "/?")) {
      invocation.command = CliCommand::kHelp;
      return Accept(invocation);
    }
    if (arg == "--version") {
      invocation.command = CliCommand::kVersion;
      return Accept(invocation);
    }
    if (arg.starts_with("-C")) {
      if (directoryGiven) return Refuse("-C given twice");
      std::string_view dir = arg.substr(2);
      if (dir.empty()) {
        if (i + 1 == args.size()) return Refuse("-C needs a folder");
        dir = args[++i];
      }
      if (dir.empty()) return Refuse("-C needs a folder");
      invocation.directory = dir;
      directoryGiven = true;
      continue;
    }
    if (arg == "-q") {
      invocation.quiet = true;
      continue;
    }
    if (arg == "--json") {
      invocation.json = true;
      continue;
    }
    if (arg == "--wait") {
      invocation.wait = true;
      continue;
    }
    if (arg.starts_with("-"))
      return Refuse("unknown option '" + std::string(arg) + "'");
    break;
  }
  if (i == args.size()) return Refuse("missing command");

  std::string_view name = args[i++];
  const CommandName* command = nullptr;
  for (const CommandName& candidate : kCommands)
    if (candidate.name == name) command = &candidate;
  if (!command) return Refuse("unknown command '" + std::string(name) + "'");
  invocation.command = command->command;
  invocation.mode = command->mode;

  if (command->takesSide) {
    if (i == args.size())
      return Refuse(std::string(name) + " needs a side: allied or axis");
    std::string_view side = args[i++];
    const SideName* found = nullptr;
    for (const SideName& candidate : kSides)
      if (platform::FoldedName(candidate.name) == platform::FoldedName(side))
        found = &candidate;
    if (!found)
      return Refuse("unknown side '" + std::string(side) +
                    "' (allied or axis)");
    invocation.mode = found->mode;
  }
  if (i != args.size())
    return Refuse("unexpected argument '" + std::string(args[i]) + "'");
  if (invocation.json && invocation.command != CliCommand::kStatus &&
      invocation.command != CliCommand::kPreview)
    return Refuse("--json works with status and preview only");
  return Accept(invocation);
}

const char* UsageText() {
  return R"(Usage: tolvex-cli [-C DIR] [-q] [--json] [--wait] COMMAND

Runs the commands of the tolvex dialog from a script. DIR is the work folder
(the tolvex folder inside the game folder); the default is the current
directory. Every command except status and preview first starts as the dialog
does: it backs up the game's gun-carrying profiles unless a backup exists.

Commands:
  backup        start only: make the backup if there is none yet
  swap allied   make the Allied side's mission objects and ships friendly
  swap axis     make the Axis side's mission objects and ships friendly
  restore       put every backed-up profile back
  rebackup      restore, forget the backup and back up afresh
  preview allied|axis
                list the profiles a swap of that side would strip now, and
                why; writes nothing
  status        show the install, its backup, the last mode, what each live
                profile is now (stripped, as backed up, changed since the
                backup, missing) and the copies kept in the changed folder;
                writes nothing
Sides may be written in any letter case (Axis, AXIS).

Options:
  -C DIR        work in DIR, as if the program were started there
  -q            errors only: no notices, no warnings
  --json        status and preview: print one JSON object on standard output
  --wait        when another tolvex run is working on the game, wait for it
                to finish instead of failing at once
  -h, --help    show this help (on Windows also /?)
  --version     show the version

One run at a time works on a game: a command that finds another tolvex run
(a script, the window's Swap) working on it fails at once and changes
nothing, unless --wait is given.

Messages are printed as "Caption: text"; notices go to standard output,
errors and warnings to standard error. Exit status: 0 when the command
succeeded, 1 when it failed, 2 on a usage error.

Example:
  tolvex-cli -C "CFS2/tolvex" swap axis
)";
}
