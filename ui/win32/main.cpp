// tolvex for Windows: the main dialog as a native dialog. It works in the
// folder named with -C (a game folder standing for its tolvex folder), as
// the Linux window and the command line do; without -C, in the current
// directory, which Explorer sets to the program's folder inside the game,
// or in the game folder's tolvex folder when the current directory is the
// game folder; failing both (a shortcut whose "Start in" is elsewhere), in
// the program's own folder, when it is a game's tolvex folder.
#define NOMINMAX
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "app/profile_tool.h"
#include "app/start_arguments.h"
#include "app/texts.h"
#include "app/work_folder.h"
#include "platform/system_disk.h"
#include "ui/profile_tool_app.h"
#include "ui/win32/win32_dialog_view.h"

namespace {

constexpr const char* kUsage =
    "Usage: tolvex [-C DIR]\n"
    "Opens the tolvex window on the game whose tolvex folder is DIR, or "
    "whose game folder is DIR. Without -C: on the current folder when it is "
    "a game's tolvex folder or game folder, otherwise on the program's own "
    "folder.";

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE /*previous*/,
                   LPSTR /*commandLine*/, int /*show*/) {
  const StartArguments arguments = ParseStartArguments(
      {__argv + 1, static_cast<std::size_t>(__argc > 0 ? __argc - 1 : 0)});
  if (!arguments.ok) {
    const std::string text = "tolvex: " + arguments.error + "\n\n" + kUsage;
    MessageBoxA(nullptr, text.c_str(), app_text::kErrorCaption,
                MB_OK | MB_ICONERROR);
    return 2;
  }
  switch (arguments.action) {
    case StartArguments::Action::kHelp:
      MessageBoxA(nullptr, kUsage, app_text::kMainCaption,
                  MB_OK | MB_ICONINFORMATION);
      return 0;
    case StartArguments::Action::kVersion:
      MessageBoxA(nullptr, "tolvex " TOLVEX_VERSION, app_text::kMainCaption,
                  MB_OK | MB_ICONINFORMATION);
      return 0;
    case StartArguments::Action::kRun:
      break;
  }

  win32_ui::Win32DialogView view(instance);
  win32_ui::Win32Messages messages(view);
  const auto disk = platform::NewSystemDisk();
  std::optional<std::string> workFolder;
  if (!arguments.directory.empty()) {
    std::string error;
    workFolder = StartWorkFolder(*disk, arguments.directory, error);
    if (workFolder->empty()) {
      MessageBoxA(nullptr, error.c_str(), app_text::kErrorCaption,
                  MB_OK | MB_ICONERROR);
      return 1;
    }
  } else if (std::string folder; platform::CurrentDirectory(folder).ok()) {
    std::optional<std::string> programFolder;
    if (std::string own; platform::ProgramFolder(own).ok()) programFolder = own;
    workFolder = PickWorkFolder(*disk, folder, programFolder);
    MakeGameWorkFolder(*disk, *workFolder);
  }
  ProfileTool tool(*disk, messages);
  CProfileToolApp app(view, tool, workFolder);
  app.InitInstance();
  return 0;
}
