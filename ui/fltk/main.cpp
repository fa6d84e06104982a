// tolvex for Linux: the main dialog in an FLTK window. The work folder is
// the current directory, so start it from the tolvex folder of the game.
#include <FL/Fl.H>

#include <optional>
#include <string>

#include "app/profile_tool.h"
#include "install/messages.h"
#include "platform/system_disk.h"
#include "ui/fltk/fltk_dialog_view.h"
#include "ui/fltk/modal_windows.h"
#include "ui/profile_tool_app.h"

namespace {

// The program's messages as modal windows over the main window; the start's
// notice, which comes before the window, on the screen.
class FltkMessages final : public Messages {
 public:
  explicit FltkMessages(const fltk_ui::FltkDialogView& view) : view_(view) {}
  void Show(const Message& message) override {
    fltk_ui::RunMessageWindow(message.ownerless ? nullptr : view_.window(),
                              message.text, message.caption,
                              message.kind == MessageKind::kError);
  }

 private:
  const fltk_ui::FltkDialogView& view_;
};

}  // namespace

int main() {
  // Round radio buttons and the light grey of the dialogs players know.
  Fl::scheme("gtk+");
  Fl::background(245, 245, 245);
  fltk_ui::FltkDialogView view;
  FltkMessages messages(view);
  const auto disk = platform::NewSystemDisk();
  std::optional<std::string> workFolder;
  if (std::string folder; platform::CurrentDirectory(folder).ok())
    workFolder = folder;
  ProfileTool tool(*disk, messages);
  CProfileToolApp app(view, tool, workFolder);
  app.InitInstance();
  // A start that failed ended the dialog with 0; Quit, Escape and the close
  // box end it with IDCANCEL.
  return app.dialogResult() == 0 ? 1 : 0;
}
