// The application object: runs the main dialog once and answers the help
// command, for which the dialog has no control of its own.
#pragma once

#include "ui/dialog_view.h"

class CProfileToolDlg;

class CProfileToolApp {
 public:
  explicit CProfileToolApp(ui::DialogView& view) : view_(view) {}
  CProfileToolApp(const CProfileToolApp&) = delete;
  CProfileToolApp& operator=(const CProfileToolApp&) = delete;

  // Runs the main dialog to its end. Always false: the process ends when the
  // dialog closes, whatever its result.
  bool InitInstance();
  // Handles the help command; false for any other.
  bool OnCommand(unsigned id);
  // There are no help pages; help is the About box.
  void OnHelp();

  // The running main dialog, null outside InitInstance.
  CProfileToolDlg* mainWnd() const { return mainWnd_; }

 private:
  ui::DialogView& view_;
  CProfileToolDlg* mainWnd_ = nullptr;
};
