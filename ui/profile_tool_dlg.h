// The main dialog's logic: start-up (work folder, initial backup, last
// mode), Swap, Re-backup and About, written against a DialogView.
#pragma once

#include <cstdint>

#include "ui/dialog_view.h"

class CProfileToolApp;

class CProfileToolDlg {
 public:
  // `app` receives the commands the dialog does not handle (the help
  // command); it may be null.
  explicit CProfileToolDlg(ui::DialogView& view,
                           CProfileToolApp* app = nullptr);
  CProfileToolDlg(const CProfileToolDlg&) = delete;
  CProfileToolDlg& operator=(const CProfileToolDlg&) = delete;

  // Runs the dialog through its view; the value given to EndDialog.
  int DoModal();

  // Records the window and the work folder and makes sure a backup exists,
  // then checks the radio button of the last mode. A failed start shows its
  // message and ends the dialog before the window is ever shown.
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
  void ShowMessage(const char* text, const char* caption, unsigned style);

  ui::DialogView& view_;
  CProfileToolApp* app_;
  ui::DialogView::IconHandle icon_;
};
