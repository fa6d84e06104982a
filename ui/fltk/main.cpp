// tolvex for Linux: the main dialog in an FLTK window, on the work folder
// given with -C, the current folder, or the game folder the player chose.
#include <FL/Fl.H>

#include <filesystem>

#include "platform/platform.h"
#include "ui/fltk/fltk_dialog_view.h"
#include "ui/fltk/modal_windows.h"
#include "ui/fltk/start_folder.h"
#include "ui/profile_tool_app.h"

int main(int argc, char** argv) {
  // Round radio buttons and the light grey of the dialogs players know.
  Fl::scheme("gtk+");
  Fl::background(245, 245, 245);

  fltk_ui::StartFolder start =
      fltk_ui::FindStartFolder({argv + 1, argv + argc});
  if (!start.folder) return start.exitStatus;
  // For now the application takes the current directory for its work
  // folder: this change of directory goes once the folder is handed to it.
  std::error_code error;
  std::filesystem::current_path(*start.folder, error);
  if (error) {
    fltk_ui::ShowStartError("Cannot work in " + start.folder->string() + "\n" +
                            error.message());
    return 1;
  }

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
