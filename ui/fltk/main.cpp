// tolvex for Linux: the main dialog in an FLTK window. The work folder is
// the current directory, so start it from the tolvex folder of the game.
#include <FL/Fl.H>

#include "platform/platform.h"
#include "ui/fltk/fltk_dialog_view.h"
#include "ui/fltk/modal_windows.h"
#include "ui/profile_tool_app.h"

int main() {
  // Round radio buttons and the light grey of the dialogs players know.
  Fl::scheme("gtk+");
  Fl::background(245, 245, 245);
  fltk_ui::FltkDialogView view;
  platform::SetMessageBoxHandler(
      [&view](platform::WindowHandle owner, const std::string& text,
              const std::string& caption, unsigned style) {
        return fltk_ui::RunMessageWindow(view.OwnerWindow(owner), text, caption,
                                         style);
      });
  CProfileToolApp app(view);
  app.InitInstance();
  platform::SetMessageBoxHandler(nullptr);
  return 0;
}
