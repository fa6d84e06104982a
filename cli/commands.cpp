// One invocation carried out: the dialog's commands through the
// application's own logic (start-up backup, Swap, Re-backup, every message),
// and the commands that only look.
#include "cli/commands.h"

#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <system_error>

#include "app/hints.h"
#include "app/profile_tool.h"
#include "app/texts.h"
#include "app/work_folder.h"
#include "cli/games.h"
#include "cli/json.h"
#include "cli/live_profiles.h"
#include "cli/message_printer.h"
#include "cli/preview.h"
#include "cli/status.h"
#include "install/bounded_format.h"
#include "install/install.h"
#include "install/layout.h"
#include "platform/display_path.h"
#include "platform/system_disk.h"
#include "profiles/backup.h"
#include "profiles/run_lock.h"

namespace cli {
namespace {

// -C DIR as the system names it (links resolved, as a program started
// there finds its current directory), or the current directory; a game
// folder stands for its "tolvex" folder. False after saying why DIR cannot
// be worked in; a current directory that cannot be read leaves `folder`
// empty, for the start to report.
bool FindWorkFolder(const Invocation& invocation, platform::Disk& disk,
                    Messages& messages, std::optional<std::string>& folder) {
  if (invocation.directory.empty()) {
    std::string current;
    if (platform::CurrentDirectory(current).ok())
      folder = WorkFolderOf(disk, current);
    return true;
  }
  std::error_code error;
  std::filesystem::path resolved =
      std::filesystem::canonical(invocation.directory, error);
  if (!error && !std::filesystem::is_directory(resolved, error) && !error)
    error = std::make_error_code(std::errc::not_a_directory);
  if (error) {
    messages.Error(
        "cannot work in " + invocation.directory + ": " + error.message(),
        "tolvex-cli");
    return false;
  }
  folder = WorkFolderOf(disk, resolved.string());
  return true;
}

// The commands that only look start as the dialog does up to its edition
// test, and write nothing.
int Look(const Invocation& invocation, const std::optional<std::string>& folder,
         platform::Disk& disk, MessagePrinter& messages) {
  if (!folder || folder->empty() || folder->size() >= kMaxPath) {
    messages.Error(app_text::kNoCurrentDirectory, app_text::kErrorCaption);
    return 1;
  }
  if (std::optional<std::string> game = GameOfDataFolder(disk, *folder)) {
    messages.Error(DataFolderRefusal(*folder, *game), app_text::kErrorCaption);
    return 1;
  }
  // A game folder named whose tolvex folder is not made yet: nothing
  // backed up to look at, and nothing made by looking.
  if (!disk.Exists(*folder) && IsGameFolder(disk, GameFolderOf(*folder))) {
    messages.Error(FormatText(app_text::kNoWorkFolderYetFormat,
                              GameFolderOf(*folder).c_str(), folder->c_str()),
                   app_text::kErrorCaption);
    return 1;
  }
  Install install(*folder, disk, messages);
  // Shared: never a half-finished run's files shown as what the install is.
  std::unique_ptr<platform::HeldLock> held;
  if (platform::Status s =
          LockInstall(install, platform::LockMode::kShared,
                      invocation.wait ? platform::LockWait::kUntilFree
                                      : platform::LockWait::kNo,
                      held);
      !s.ok()) {
    messages.Failure(s);
    return 1;
  }
  messages.ExplainErrorsWith([&install](const Message& error) {
    return ExplainError(install, error);
  });
  if (platform::Status s = DetectGameEdition(install); !s.ok()) {
    messages.Failure(s);
    messages.ExplainErrorsWith(nullptr);
    return 1;
  }
  const int status =
      invocation.command == CliCommand::kPreview
          ? RunPreview(install, *invocation.mode, invocation.json)
          : RunStatus(install, invocation.json);
  messages.ExplainErrorsWith(nullptr);
  return status;
}

// After the notice that profiles were already stripped when backed up: which
// ones, by their path in the game folder, for the player to reinstall.
void NameAlreadyStripped(const ProfileTool& tool, const Install& install,
                         MessagePrinter& messages) {
  const std::string backups = install.Place(kBackupDir) + "\\";
  for (const std::string& copy : tool.lastBackup().alreadyStrippedCopies)
    messages.Note("Already stripped",
                  platform::DisplayPath(copy.starts_with(backups)
                                            ? copy.substr(backups.size())
                                            : copy));
}

// The dialog's commands: its start, then Swap or Re-backup, with what the
// command line adds to the dialog's messages.
int RunStarted(const Invocation& invocation,
               const std::optional<std::string>& folder, ProfileTool& tool,
               MessagePrinter& messages) {
  if (tool.Start(folder) != ProfileTool::StartResult::kStarted) return 1;
  if (tool.lastBackup().backedUpNow)
    NameAlreadyStripped(tool, *tool.install(), messages);
  switch (invocation.command) {
    case CliCommand::kSwap:
      return tool.Swap(*invocation.mode) ? 0 : 1;
    case CliCommand::kReBackup: {
      const bool done = tool.ReBackup();
      if (done) NameAlreadyStripped(tool, *tool.install(), messages);
      return done ? 0 : 1;
    }
    case CliCommand::kTakeIn: {
      const bool done = tool.TakeIn();
      if (done && tool.lastTakeIn().reBackedUp)
        NameAlreadyStripped(tool, *tool.install(), messages);
      // Which files, for a script or a log: the window says how many.
      for (const TakeInReport::TakenIn& taken : tool.lastTakeIn().takenIn)
        messages.Note("Taken in", platform::DisplayPath(taken.profile) +
                                      " from " +
                                      platform::DisplayPath(taken.keptCopy));
      return done ? 0 : 1;
    }
    default:
      // backup: the start alone, which says nothing when a backup exists.
      if (!tool.lastBackup().backedUpNow)
        messages.Note("Backup",
                      "already complete (tolvex.ini present); nothing copied.");
      return 0;
  }
}

int RunDialogCommand(const Invocation& invocation,
                     const std::optional<std::string>& folder,
                     platform::Disk& disk, MessagePrinter& messages) {
  // The tool shows its failures' hints itself, as the windows do.
  ProfileTool tool(disk, messages);
  tool.WaitForOtherRuns(invocation.wait);
  return RunStarted(invocation, folder, tool, messages);
}

std::string CommandName(CliCommand command) {
  const CommandRow* row = RowOf(command);
  return row ? std::string(row->name) : std::string("tolvex-cli");
}

}  // namespace

void PrintJsonFailure(const Invocation& invocation,
                      const std::vector<Message>& errors) {
  std::vector<std::string> lines;
  for (const Message& error : errors) {
    JsonObject line;
    line.String("caption", error.caption).String("text", error.text);
    lines.push_back(line.text());
  }
  JsonObject report;
  report.Bool("ok", false)
      .String("command", CommandName(invocation.command))
      .Value("errors", JsonArray(lines));
  std::printf("%s\n", report.text().c_str());
  std::fflush(stdout);
}

int RunInvocation(const Invocation& invocation) {
  if (invocation.command == CliCommand::kGames)
    return RunGames(invocation.json, invocation.quiet);
  MessagePrinter messages(invocation.quiet);
  std::optional<std::string> folder;
  int status = 1;
  const auto disk = platform::NewSystemDisk();
  if (FindWorkFolder(invocation, *disk, messages, folder)) {
    const CommandRow* row = RowOf(invocation.command);
    if (row && row->onlyLooks) {
      status = Look(invocation, folder, *disk, messages);
    } else {
      // Never in the game's data: the start refuses that, writing nothing.
      if (folder && !GameOfDataFolder(*disk, *folder))
        MakeGameWorkFolder(*disk, *folder);
      status = RunDialogCommand(invocation, folder, *disk, messages);
    }
  }
  if (invocation.json && status != 0)
    PrintJsonFailure(invocation, messages.errors());
  return status;
}

}  // namespace cli
