// The command line's stand-in for the dialog window. The dialog's own logic
// decides everything; this file only plays the part of the window and of
// the user's clicks, and reads the outcome from the messages the dialog
// shows (every button reports its result in a message, an error last when
// it failed).
#include "cli/command_view.h"

#include "ui/dialog_template.h"
#include "ui/profile_tool_dlg.h"

namespace cli {
namespace {

// Stands for the icon: the dialog only passes it on.
const char kIconMarker = 0;

}  // namespace

int CommandView::RunModal(CProfileToolDlg& dialog) {
  ended_ = false;
  messages_.StartCommand();
  dialog.OnInitDialog();
  if (ended_) {
    // A failed start ends the dialog before the window is ever shown.
    failed_ = true;
    return result_;
  }
  if (clicks_.radioButton != 0) {
    // An automatic radio button checks itself and clears the others.
    CheckRadioButton(IDC_ALLIED, IDC_RESTORE, clicks_.radioButton);
  }
  if (clicks_.button != 0) {
    messages_.StartCommand();
    dialog.OnCommand(clicks_.button);
    failed_ = messages_.lastWasError();
  }
  if (!ended_) dialog.OnCommand(ui::kIdCancel);
  return result_;
}

platform::WindowHandle CommandView::Handle() const {
  // The view is the window: the handle only identifies the messages' owner.
  return const_cast<CommandView*>(this);
}

ui::DialogView::IconHandle CommandView::LoadAppIcon() { return &kIconMarker; }

void CommandView::CheckRadioButton(int first, int last, int checked) {
  checked_ = (checked >= first && checked <= last) ? checked : 0;
}

int CommandView::GetCheckedRadioButton(int first, int last) const {
  return (checked_ >= first && checked_ <= last) ? checked_ : 0;
}

void CommandView::EndDialog(int result) {
  ended_ = true;
  result_ = result;
}

}  // namespace cli
