// One invocation carried out: the dialog's commands through the
// application's own logic (start-up backup, Swap, Re-backup, every message),
// and the commands that only look.
#include "cli/commands.h"

#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>

#include "app/profile_tool.h"
#include "app/texts.h"
#include "cli/message_printer.h"
#include "cli/preview.h"
#include "cli/status.h"
#include "install/install.h"
#include "install/layout.h"
#include "platform/system_disk.h"
#include "profiles/backup.h"

namespace cli {
namespace {

// -C DIR as the system names it (links resolved, as a program started
// there finds its current directory), or the current directory. False after
// saying why DIR cannot be worked in; a current directory that cannot be
// read leaves `folder` empty, for the start to report.
bool FindWorkFolder(const Invocation& invocation,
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
    std::fprintf(stderr, "tolvex-cli: cannot work in %s: %s\n",
                 invocation.directory.c_str(), error.message().c_str());
    return false;
  }
  folder = resolved.string();
  return true;
}

// The commands that only look start as the dialog does up to its edition
// test, and write nothing.
int Look(const Invocation& invocation, const std::optional<std::string>& folder,
         platform::Disk& disk, Messages& messages) {
  if (!folder || folder->empty() || folder->size() >= kMaxPath) {
    messages.Error(app_text::kNoCurrentDirectory, app_text::kErrorCaption);
    return 1;
  }
  Install install(*folder, disk, messages);
  if (platform::Status s = DetectGameEdition(install); !s.ok()) {
    messages.Failure(s);
    return 1;
  }
  if (invocation.command == CliCommand::kPreview)
    return RunPreview(install, invocation.mode);
  return RunStatus(install);
}

}  // namespace

int RunInvocation(const Invocation& invocation) {
  std::optional<std::string> folder;
  if (!FindWorkFolder(invocation, folder)) return 1;
  const auto disk = platform::NewSystemDisk();
  MessagePrinter messages;
  if (invocation.command == CliCommand::kPreview ||
      invocation.command == CliCommand::kStatus)
    return Look(invocation, folder, *disk, messages);

  ProfileTool tool(*disk, messages);
  if (tool.Start(folder) != ProfileTool::StartResult::kStarted) return 1;
  switch (invocation.command) {
    case CliCommand::kSwap:
      return tool.Swap(invocation.mode) ? 0 : 1;
    case CliCommand::kReBackup:
      return tool.ReBackup() ? 0 : 1;
    default:
      return 0;  // backup: the start alone
  }
}

}  // namespace cli
