// tolvex for Windows: the main dialog as a native dialog. The work folder is
// the current directory, which a shortcut or Explorer sets to the program's
// folder inside the game.
#define NOMINMAX
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <string>

#include "platform/platform.h"
#include "ui/profile_tool_app.h"
#include "ui/win32/win32_dialog_view.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE /*previous*/,
                   LPSTR /*commandLine*/, int /*show*/) {
  win32_ui::Win32DialogView view(instance);
  platform::SetMessageBoxHandler(
      [](platform::WindowHandle owner, const std::string& text,
         const std::string& caption, unsigned style) {
        return win32_ui::ShowMessageBox(owner, text.c_str(), caption.c_str(),
                                        style);
      });
  CProfileToolApp app(view);
  app.InitInstance();
  platform::SetMessageBoxHandler(nullptr);
  return 0;
}
