// Reading the command line: options first, then one command and its side
// (in any letter case, as a player types it). Anything left over or unknown
// is a usage error, never a guess.
#include "cli/arguments.h"

#include <string>
#include <string_view>
#include <vector>

#include "install/layout.h"
#include "platform/name_matching.h"

namespace {

// name, command, fixed mode, takes a side, only looks, takes --json.
constexpr CommandRow kCommands[] = {
    {"backup", CliCommand::kBackup, std::nullopt, false, false, false},
    {"swap", CliCommand::kSwap, std::nullopt, true, false, false},
    {"restore", CliCommand::kSwap, Restore, false, false, false},
    {"rebackup", CliCommand::kReBackup, std::nullopt, false, false, false},
    {"takein", CliCommand::kTakeIn, std::nullopt, false, false, false},
    {"status", CliCommand::kStatus, std::nullopt, false, true, true},
    {"preview", CliCommand::kPreview, std::nullopt, true, true, true},
    {"games", CliCommand::kGames, std::nullopt, false, true, true},
};

// "--json works with status, preview and games only", from the rows.
std::string JsonRefusal() {
  // Collects the names of the rows that take --json in table order, so the refusal follows the
  // table. With the rows as they stand, it names status, preview and games.
  std::vector<std::string_view> names;
  for (const CommandRow& row : kCommands)
    if (row.takesJson) names.push_back(row.name);
  std::string text = "--json works with ";
  for (std::size_t i = 0; i < names.size(); ++i) {
    // The last name is joined with " and " and the others with commas. For three names, i=1 adds
    // ", " and i=2 adds " and ". A single name gets no separator.
    if (i > 0) text += i + 1 == names.size() ? " and " : ", ";
    text += names[i];
  }
  return text + " only";
}

// One spelling of a side and the mode it selects. The parser compares it folded, so Axis and AXIS
// both find axis.
struct SideName {
  std::string_view name;
  ProfileMode mode;
};

constexpr SideName kSides[] = {
    {"allied", AlliedFriendly},
    {"axis", AxisFriendly},
};

// A refusal leaves ok false and the invocation at its defaults; only error carries meaning.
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

// Returns the first row whose command matches, so kSwap gives the swap row and not restore, which
// shares that command. Help and version have no row, so the caller gets null and must check for
// it.
const CommandRow* RowOf(CliCommand command) {
  for (const CommandRow& row : kCommands)
    if (row.command == command) return &row;
  return nullptr;
}

// Works in two passes. The loop takes every option wherever it stands and collects the rest as
// operands. The operands are then read as a command name, an optional side and nothing more.
ParsedArguments ParseArguments(std::span<const char* const> args,
                               bool slashQuestionMarkIsHelp) {
  Invocation invocation;
  bool directoryGiven = false;
  // Options anywhere, before or after the command, as GNU tools take them;
  // "--" ends them.
  std::vector<std::string_view> operands;
  bool optionsEnded = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    std::string_view arg = args[i];
    if (optionsEnded) {
      operands.push_back(arg);
      continue;
    }
    // Help and version end the parse at once. Anything after them, even an unknown option or
    // command, goes unchecked, while a refusal met earlier in the loop has already returned.
    if (arg == "--help" || arg == "-h" ||
        (slashQuestionMarkIsHelp && arg == "/?")) {
      invocation.command = CliCommand::kHelp;
      return Accept(invocation);
    }
    if (arg == "--version") {
      invocation.command = CliCommand::kVersion;
      return Accept(invocation);
    }
    if (arg == "--") {
      optionsEnded = true;
      continue;
    }
    // Takes both -CDIR and -C DIR, and anything starting with -C counts, so -Cfoo names the folder
    // foo. In the separate form the next argument is the folder whatever it looks like, even one
    // starting with a dash.
    if (arg.starts_with("-C")) {
      if (directoryGiven) return Refuse("-C given twice");
      std::string_view dir = arg.substr(2);
      if (dir.empty()) {
        if (i + 1 == args.size()) return Refuse("-C needs a folder");
        dir = args[++i];
      }
      // An empty next argument ("") is refused like a missing one.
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
    // A lone "-" is not an option: with size one it falls through and becomes an operand.
    if (arg.starts_with("-") && arg.size() > 1)
      return Refuse("unknown option '" + std::string(arg) + "'");
    operands.push_back(arg);
  }
  if (operands.empty()) return Refuse("missing command");

  std::size_t i = 0;
  std::string_view name = operands[i++];
  // The word help counts only when it stands alone. "help swap" goes on to the table, which has no
  // help row, and is refused as an unknown command.
  if (name == "help" && operands.size() == 1) {
    invocation.command = CliCommand::kHelp;
    return Accept(invocation);
  }
  const CommandRow* command = nullptr;
  for (const CommandRow& candidate : kCommands)
    if (candidate.name == name) command = &candidate;
  if (!command) return Refuse("unknown command '" + std::string(name) + "'");
  invocation.command = command->command;
  // Restore gets its fixed mode here. Swap and preview start with none and take their mode from
  // the side below.
  invocation.mode = command->mode;

  if (command->takesSide) {
    if (i == operands.size())
      return Refuse(std::string(name) + " needs a side: allied or axis");
    std::string_view side = operands[i++];
    const SideName* found = nullptr;
    // Both names are folded before comparing, so the match ignores letter case.
    for (const SideName& candidate : kSides)
      if (platform::FoldedName(candidate.name) == platform::FoldedName(side))
        found = &candidate;
    if (!found)
      return Refuse("unknown side '" + std::string(side) +
                    "' (allied or axis)");
    invocation.mode = found->mode;
  }
  // Only the first operand beyond the command and its side is named in the refusal.
  if (i != operands.size())
    return Refuse("unexpected argument '" + std::string(operands[i]) + "'");
  // Checked last, so a bad command, side or extra argument is reported before --json on a command
  // that does not take it.
  if (invocation.json && !command->takesJson) return Refuse(JsonRefusal());
  return Accept(invocation);
}

const char* UsageText() {
  return R"(Usage: tolvex-cli [-C DIR] [-q] [--json] [--wait] COMMAND

Runs the commands of the tolvex dialog from a script. DIR is the work folder
(the tolvex folder inside the game folder); the default is the current
directory. Every command except status, preview and games first starts as
the dialog does: it backs up the game's gun-carrying profiles unless a backup
exists.

Commands:
  backup        start only: make the backup if there is none yet
  swap allied   make the Allied side's mission objects and ships friendly
  swap axis     make the Axis side's mission objects and ships friendly
  restore       put every backed-up profile back
  rebackup      restore, forget the backup and back up afresh
  takein        put the newest copy of each profile kept in the changed folder
                back into the game and re-back up: a mod a swap kept, or an
                original a re-backup replaced, becomes the original
  preview allied|axis
                list the profiles a swap of that side would strip now, and
                why; writes nothing
  status        show the install, its backup, the last mode, what each live
                profile is now (stripped, as backed up, changed since the
                backup, missing) and the copies kept in the changed folder;
                writes nothing
  games         list the CFS and CFS2 game folders found under the usual Wine
                prefixes ($WINEPREFIX, ~/.wine, Lutris, Bottles, PlayOnLinux,
                Steam's compatdata), one a line; needs no work folder
Sides may be written in any letter case (Axis, AXIS). Options may come before
or after the command; after "--" nothing is an option. "help" is --help.

Options:
  -C DIR        work in DIR, as if the program were started there
  -q            errors only: no notices, no warnings
  --json        status, preview and games: print one JSON object on standard
                output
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
