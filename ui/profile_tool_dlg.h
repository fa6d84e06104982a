// The main dialog: routes the window's events, through a DialogView, to the
// application's logic (ProfileTool) and shows the last mode it reads.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "app/profile_tool.h"

#include "ui/dialog_view.h"

class CProfileToolApp;

class CProfileToolDlg {
 public:
  // `app` receives the commands the dialog does not handle (the help
  // command); it may be null.
  // The dialog works in `workFolder` (none: it could not be found).
  CProfileToolDlg(ui::DialogView& view, ProfileTool& tool,
                  std::optional<std::string> workFolder,
                  CProfileToolApp* app = nullptr);
  CProfileToolDlg(const CProfileToolDlg&) = delete;
  CProfileToolDlg& operator=(const CProfileToolDlg&) = delete;

  // Runs the dialog through its view; the value given to EndDialog.
  int DoModal();

  // Starts the tool in the work folder (a backup is made if there is none),
  // then checks the radio button of the last mode. A failed start shows its
  // message and ends the dialog with 0 before the window is ever shown.
  bool OnInitDialog();
  // Swap: applies the checked choice and reports the outcome. The dialog
  // stays open.
  void OnOK();
  // Quit, Escape and the close box.
  void OnCancel();
  // Restores the profiles, forgets the backup and backs up afresh.
  void OnReBackup();
  // False when the command is left to default processing.
  bool OnSysCommand(unsigned id, std::intptr_t lParam);
  // Routes a button or menu command; false when nobody handled it.
  bool OnCommand(unsigned id);
  ui::DialogView::IconHandle OnQueryDragIcon() const { return icon_; }

  // Where a minimised dialog draws its icon: centred, rounding toward zero.
  struct IconOrigin {
    int x, y;
    bool operator==(const IconOrigin&) const = default;
  };
  static IconOrigin MinimizedIconOrigin(int clientWidth, int clientHeight,
                                        int iconWidth, int iconHeight);

 private:
  ui::DialogView& view_;
  ProfileTool& tool_;
  std::optional<std::string> workFolder_;
  CProfileToolApp* app_;
  ui::DialogView::IconHandle icon_;
};
