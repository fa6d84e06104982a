// The application object: runs the main dialog once and answers the help
// command, for which the dialog has no control of its own.
#pragma once

#include <optional>
#include <string>

#include "app/profile_tool.h"
#include "ui/dialog_view.h"

class CProfileToolDlg;

class CProfileToolApp {
 public:
  // The dialog works in `workFolder` (none: the front end could not find
  // one).
  CProfileToolApp(ui::DialogView& view, ProfileTool& tool,
                  std::optional<std::string> workFolder)
      : view_(view), tool_(tool), workFolder_(std::move(workFolder)) {}
  CProfileToolApp(const CProfileToolApp&) = delete;
  CProfileToolApp& operator=(const CProfileToolApp&) = delete;

  // Runs the main dialog to its end. Always false: the process ends when the
  // dialog closes.
  bool InitInstance();
  // What the dialog ended with: 0 after a failed start.
  int dialogResult() const { return dialogResult_; }
  // Handles the help command; false for any other.
  bool OnCommand(unsigned id);
  // There are no help pages; help is the About box.
  void OnHelp();

  // The running main dialog, null outside InitInstance.
  CProfileToolDlg* mainWnd() const { return mainWnd_; }

 private:
  ui::DialogView& view_;
  ProfileTool& tool_;
  std::optional<std::string> workFolder_;
  CProfileToolDlg* mainWnd_ = nullptr;
  int dialogResult_ = 0;
};
