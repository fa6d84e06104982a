// What the main dialog's logic needs from a window. The FLTK window, the
// Win32 dialog and the tests' fake each implement it; no rule lives there.
#pragma once

class CProfileToolDlg;

namespace ui {

class DialogView {
 public:
  using IconHandle = const void*;

  virtual ~DialogView() = default;

  // Runs the dialog modally: builds the window unseen, calls
  // dialog.OnInitDialog(), shows the window only if the dialog was not ended
  // meanwhile, and forwards its commands (dialog.OnCommand, OnSysCommand)
  // until EndDialog. Returns the value given to EndDialog.
  virtual int RunModal(CProfileToolDlg& dialog) = 0;

  // The application icon (IDR_MAINFRAME), owned by the view.
  virtual IconHandle LoadAppIcon() = 0;
  virtual void SetIcon(IconHandle icon, bool big) = 0;

  // The system menu, or whatever stands for it where the window manager
  // owns the real one (a context menu). Its commands come back through
  // OnSysCommand.
  virtual bool HasSystemMenu() const = 0;
  virtual void AppendSystemMenuSeparator() = 0;
  virtual void AppendSystemMenuItem(unsigned command, const char* text) = 0;

  // Radio buttons with ids first..last: check `checked` and clear the rest;
  // the checked one's id, or 0 when none is checked.
  virtual void CheckRadioButton(int first, int last, int checked) = 0;
  virtual int GetCheckedRadioButton(int first, int last) const = 0;

  // Ends the modal run with `result`; during OnInitDialog the window is then
  // never shown.
  virtual void EndDialog(int result) = 0;

  // Shows the About box modally and returns when it is closed.
  virtual void RunAboutBox() = 0;
};

}  // namespace ui
