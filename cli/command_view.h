// The dialog without a window: runs the dialog's start-up and then clicks
// what one command of the command line stands for, as a user would.
#pragma once

#include "cli/message_printer.h"
#include "ui/dialog_view.h"

namespace cli {

// What the user does once the dialog is up: check a radio button (0: none)
// and press a button (0: none). Quit always follows.
struct DialogClicks {
  int radioButton = 0;
  unsigned button = 0;
};

class CommandView : public ui::DialogView {
 public:
  CommandView(DialogClicks clicks, MessagePrinter& messages)
      : clicks_(clicks), messages_(messages) {}

  int RunModal(CProfileToolDlg& dialog) override;
  platform::WindowHandle Handle() const override;
  IconHandle LoadAppIcon() override;
  void SetIcon(IconHandle, bool) override {}
  // A terminal has no system menu, so there is no About item to add.
  bool HasSystemMenu() const override { return false; }
  void AppendSystemMenuSeparator() override {}
  void AppendSystemMenuItem(unsigned, const char*) override {}
  void CheckRadioButton(int first, int last, int checked) override;
  int GetCheckedRadioButton(int first, int last) const override;
  void EndDialog(int result) override;
  void RunAboutBox() override {}

  // 1 when the start failed or the button's operation reported a failure;
  // 0 otherwise. Valid once RunModal returned.
  int ExitStatus() const { return failed_ ? 1 : 0; }

 private:
  DialogClicks clicks_;
  MessagePrinter& messages_;
  int checked_ = 0;
  bool ended_ = false;
  int result_ = 0;
  bool failed_ = false;
};

}  // namespace cli
