// The main dialog as an FLTK window: builds the template's controls and
// forwards clicks, keys and the context menu to CProfileToolDlg.
#pragma once

#include <FL/Fl_Box.H>
#include <FL/Fl_Double_Window.H>
#include <FL/Fl_Menu_Item.H>
#include <memory>
#include <string>
#include <vector>

#include "ui/dialog_view.h"
#include "ui/fltk/template_widgets.h"

namespace fltk_ui {

class FltkDialogView final : public ui::DialogView {
 public:
  FltkDialogView();
  ~FltkDialogView() override;
  FltkDialogView(const FltkDialogView&) = delete;
  FltkDialogView& operator=(const FltkDialogView&) = delete;

  int RunModal(CProfileToolDlg& dialog) override;
  IconHandle LoadAppIcon() override { return &icon_; }
  void SetIcon(IconHandle icon, bool big) override;
  bool HasSystemMenu() const override { return true; }
  void AppendSystemMenuSeparator() override;
  void AppendSystemMenuItem(unsigned command, const char* text) override;
  void CheckRadioButton(int first, int last, int checked) override;
  int GetCheckedRadioButton(int first, int last) const override;
  void EndDialog(int result) override;
  void RunAboutBox() override;

  // The main window, owner of the program's messages.
  Fl_Window* window() const;

  // The game folder the window works on, in a line below the dialog's
  // controls.
  void ShowGameFolder(const std::string& folder);
  // Whether the player chose "Choose another game..." from the menu, which
  // ends the dialog.
  bool anotherGameChosen() const { return anotherGameChosen_; }

 private:
  class MainWindow;

  static void OnButton(Fl_Widget* widget, void* view);
  static void OnClose(Fl_Widget* widget, void* view);
  void Command(unsigned id);
  // Acts on the current key event as the dialog manager would; false when
  // the key is none of the dialog's.
  bool OnDialogKey();
  void ShowContextMenu();
  int IdOf(const Fl_Widget* widget) const;

  AppIcon icon_;
  std::unique_ptr<MainWindow> window_;
  Fl_Box* gameFolder_ = nullptr;
  std::string gameFolderText_, gameFolderTooltip_;
  bool anotherGameChosen_ = false;
  std::vector<BuiltControl> controls_;
  // The stand-in for the system menu, ended by an empty item as FLTK wants.
  std::vector<Fl_Menu_Item> menu_;
  bool separatorPending_ = false;
  CProfileToolDlg* dialog_ = nullptr;
  bool ended_ = false;
  int result_ = 0;
};

}  // namespace fltk_ui
