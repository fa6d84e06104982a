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

#include "app/profile_tool.h"
#include "app/texts.h"
#include "cli/games.h"
#include "cli/hints.h"
#include "cli/json.h"
#include "cli/message_printer.h"
#include "cli/preview.h"
#include "cli/status.h"
#include "install/install.h"
#include "install/layout.h"
#include "platform/display_path.h"
#include "platform/system_disk.h"
#include "profiles/backup.h"
#include "profiles/run_lock.h"

namespace cli {
namespace {

// -C DIR as the system names it (links resolved, as a program started
// there finds its current directory), or the current directory. False after
// saying why DIR cannot be worked in; a current directory that cannot be
// read leaves `folder` empty, for the start to report.
bool FindWorkFolder(const Invocation& invocation, Messages& messages,
                    std::optional<std::string>& folder) {
  if (invocation.directory.empty()) {
    std::string current;
    if (platform::CurrentDirectory(current).ok()) folder = current;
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
  folder = resolved.string();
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
  if (platform::Status s = DetectGameEdition(install); !s.ok()) {
    messages.Failure(s);
    return 1;
  }
  messages.ExplainErrorsWith([&install](const Message& error) {
    return ExplainError(install, error);
  });
  const int status =
      invocation.command == CliCommand::kPreview
          ? RunPreview(install, *invocation.mode, invocation.json)
          : RunStatus(install, invocation.json);
  messages.ExplainErrorsWith(nullptr);
  return status;
}

// The dialog's commands: its start, then Swap or Re-backup, with what the
// command line adds to the dialog's messages.
int RunStarted(const Invocation& invocation,
               const std::optional<std::string>& folder, ProfileTool& tool,
               MessagePrinter& messages) {
  if (tool.Start(folder) != ProfileTool::StartResult::kStarted) return 1;
  switch (invocation.command) {
    case CliCommand::kSwap: {
      if (!tool.Swap(*invocation.mode)) return 1;
      // The dialog says the side is friendly; a script should also learn
      // that the mission gave nothing to strip.
      if (tool.lastSwap().missionListsNoUnits)
        messages.Warn(
            platform::DisplayPath(tool.install()->Place(kMissionFile)) +
            " lists no units, so nothing was stripped");
      return 0;
    }
    case CliCommand::kReBackup:
      return tool.ReBackup() ? 0 : 1;
    case CliCommand::kTakeIn: {
      const bool done = tool.TakeIn();
      // Which files, for a script or a log: the window says how many.
      for (const TakeInReport::TakenIn& taken : tool.lastTakeIn().takenIn)
        messages.Note("Taken in", taken.profile + " from " + taken.keptCopy);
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
  ProfileTool tool(disk, messages);
  tool.WaitForOtherRuns(invocation.wait);
  messages.ExplainErrorsWith([&tool](const Message& error) {
    Install* install = tool.install();
    return install ? ExplainError(*install, error) : std::vector<Message>{};
  });
  const int status = RunStarted(invocation, folder, tool, messages);
  messages.ExplainErrorsWith(nullptr);
  return status;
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
  if (FindWorkFolder(invocation, messages, folder)) {
    const auto disk = platform::NewSystemDisk();
    const CommandRow* row = RowOf(invocation.command);
    status = row && row->onlyLooks
                 ? Look(invocation, folder, *disk, messages)
                 : RunDialogCommand(invocation, folder, *disk, messages);
  }
  if (invocation.json && status != 0)
    PrintJsonFailure(invocation, messages.errors());
  return status;
}

}  // namespace cli
