// tolvex for Windows: the main dialog as a native dialog. The work folder is
// the current directory, which Explorer sets to the program's folder inside
// the game; when that is no game's tolvex folder (a shortcut whose "Start
// in" is elsewhere), the program's own folder, when it is one.
#define NOMINMAX
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <optional>
#include <string>

#include "app/profile_tool.h"
#include "app/work_folder.h"
#include "platform/system_disk.h"
#include "ui/profile_tool_app.h"
#include "ui/win32/win32_dialog_view.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE /*previous*/,
                   LPSTR /*commandLine*/, int /*show*/) {
  win32_ui::Win32DialogView view(instance);
  win32_ui::Win32Messages messages(view);
  const auto disk = platform::NewSystemDisk();
  std::optional<std::string> workFolder;
  if (std::string folder; platform::CurrentDirectory(folder).ok()) {
    std::optional<std::string> programFolder;
    if (std::string own; platform::ProgramFolder(own).ok()) programFolder = own;
    workFolder = PickWorkFolder(*disk, folder, programFolder);
  }
  ProfileTool tool(*disk, messages);
  CProfileToolApp app(view, tool, workFolder);
  app.InitInstance();
  return 0;
}
