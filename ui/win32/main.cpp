// tolvex for Windows: the main dialog as a native dialog. The work folder is
// the current directory, which a shortcut or Explorer sets to the program's
// folder inside the game.
#define NOMINMAX
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <optional>
#include <string>

#include "app/profile_tool.h"
#include "platform/system_disk.h"
#include "ui/profile_tool_app.h"
#include "ui/win32/win32_dialog_view.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE /*previous*/,
                   LPSTR /*commandLine*/, int /*show*/) {
  win32_ui::Win32DialogView view(instance);
  win32_ui::Win32Messages messages(view);
  const auto disk = platform::NewSystemDisk();
  std::optional<std::string> workFolder;
  if (std::string folder; platform::CurrentDirectory(folder).ok())
    workFolder = folder;
  ProfileTool tool(*disk, messages);
  CProfileToolApp app(view, tool, workFolder);
  app.InitInstance();
  return 0;
}
