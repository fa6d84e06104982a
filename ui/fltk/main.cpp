// tolvex for Linux: the main dialog in an FLTK window, on the work folder
// given with -C, the current folder, or the game folder the player chose.
#include <FL/Fl.H>

#include <filesystem>
#include <optional>
#include <string>
#include <system_error>

#include "app/profile_tool.h"
#include "app/work_folder.h"
#include "install/messages.h"
#include "platform/system_disk.h"
#include "ui/fltk/fltk_dialog_view.h"
#include "ui/fltk/modal_windows.h"
#include "ui/fltk/start_folder.h"
#include "ui/profile_tool_app.h"

namespace {

// The program's messages as modal windows over the main window; the start's
// notice, which comes before the window, on the screen.
class FltkMessages final : public Messages {
 public:
  explicit FltkMessages(const fltk_ui::FltkDialogView& view) : view_(view) {}
  void Show(const Message& message) override {
    fltk_ui::RunMessageWindow(message.ownerless ? nullptr : view_.window(),
                              message.text, message.caption, message.kind);
  }

 private:
  const fltk_ui::FltkDialogView& view_;
};

}  // namespace

int main(int argc, char** argv) {
  // Round radio buttons and the light grey of the dialogs players know.
  Fl::scheme("gtk+");
  Fl::background(245, 245, 245);

  fltk_ui::StartFolder start =
      fltk_ui::FindStartFolder({argv + 1, argv + argc});
  if (!start.folder) return start.exitStatus;
  std::filesystem::path folder = *start.folder;
  // The dialog on one game at a time; "Choose another game..." ends it and
  // opens it again on the game chosen (on the same one when the player
  // cancels).
  for (;;) {
    // The work folder as the system names it (links resolved), as the
    // command line's -C takes it. A game folder named (-C) stands for its
    // tolvex folder, made if need be, as the folder chooser takes it; a
    // failure to make it is the start's to report.
    const auto disk = platform::NewSystemDisk();
    std::string error;
    const std::filesystem::path workFolder =
        StartWorkFolder(*disk, folder.string(), error);
    if (workFolder.empty()) {
      fltk_ui::ShowStartError(error);
      return 1;
    }

    fltk_ui::FltkDialogView view;
    view.ShowGameFolder(workFolder.parent_path().string());
    FltkMessages messages(view);
    ProfileTool tool(*disk, messages);
    CProfileToolApp app(view, tool, workFolder.string());
    app.InitInstance();
    if (!view.anotherGameChosen()) {
      // A start that failed ended the dialog with 0; Quit, Escape and the
      // close box end it with IDCANCEL.
      return app.dialogResult() == 0 ? 1 : 0;
    }
    if (std::optional<std::filesystem::path> chosen =
            fltk_ui::ChooseAnotherWorkFolder())
      folder = *chosen;
  }
}
