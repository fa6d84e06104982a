// The dialog's commands run the application object with a view that clicks
// for the user, so the command line goes through the very code the window
// does: start-up backup, the Swap table, Re-backup, every message.
#include "cli/commands.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "cli/command_view.h"
#include "cli/message_printer.h"
#include "cli/preview.h"
#include "cli/status.h"
#include "install/layout.h"
#include "ui/dialog_template.h"
#include "ui/profile_tool_app.h"
#include "ui/resource_ids.h"

namespace cli {
namespace {

// The clicks a dialog command stands for, after the start-up.
DialogClicks ClicksFor(const Invocation& invocation) {
  switch (invocation.command) {
    case CliCommand::kSwap:
      switch (invocation.mode) {
        case AlliedFriendly:
          return {IDC_ALLIED, ui::kIdOk};
        case AxisFriendly:
          return {IDC_AXIS, ui::kIdOk};
        default:
          return {IDC_RESTORE, ui::kIdOk};
      }
    case CliCommand::kReBackup:
      return {0, IDC_REBACKUP};
    default:
      return {};  // backup: the start-up alone
  }
}

int RunDialog(const Invocation& invocation) {
  MessagePrinter messages;
  CommandView view(ClicksFor(invocation), messages);
  CProfileToolApp app(view);
  app.InitInstance();
  return view.ExitStatus();
}

}  // namespace

int RunInvocation(const Invocation& invocation) {
  // As if the program were started there: the operations name some places
  // relative to the current directory and some from g_workDir.
  if (!invocation.directory.empty()) {
    std::error_code error;
    std::filesystem::current_path(invocation.directory, error);
    if (error) {
      std::fprintf(stderr, "tolvex-cli: cannot work in %s: %s\n",
                   invocation.directory.c_str(), error.message().c_str());
      return 1;
    }
  }
  switch (invocation.command) {
    case CliCommand::kPreview: {
      MessagePrinter messages;
      return RunPreview(invocation.mode);
    }
    case CliCommand::kStatus: {
      MessagePrinter messages;
      return RunStatus();
    }
    default:
      return RunDialog(invocation);
  }
}

}  // namespace cli
